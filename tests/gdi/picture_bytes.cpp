#include "picture_bytes.h"
#include <png.h>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

std::string Png(int width, int height, int colorType, int channels, const std::vector<uint8_t>& samples,
                const std::vector<Rgba>* palette, bool transparency) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        std::vector<png_color> colors;
        std::vector<png_byte> alphas;
        for (const auto& p : *palette) {
            colors.push_back(png_color{p.r, p.g, p.b});
            alphas.push_back(p.a);
        }
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
        if (transparency) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(samples.data() + static_cast<size_t>(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::string PngRgba(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<uint8_t> s;
    for (const auto& p : pixels) s.insert(s.end(), {p.r, p.g, p.b, p.a});
    return Png(width, height, PNG_COLOR_TYPE_RGBA, 4, s, nullptr, false);
}

std::string PngRgb(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<uint8_t> s;
    for (const auto& p : pixels) s.insert(s.end(), {p.r, p.g, p.b});
    return Png(width, height, PNG_COLOR_TYPE_RGB, 3, s, nullptr, false);
}

std::string PngPalette(int width, int height, const std::vector<Rgba>& palette, const std::vector<uint8_t>& indices,
                       bool transparency) {
    return Png(width, height, PNG_COLOR_TYPE_PALETTE, 1, indices, &palette, transparency);
}

std::string PngGrey(int width, int height, const std::vector<uint8_t>& levels) {
    return Png(width, height, PNG_COLOR_TYPE_GRAY, 1, levels, nullptr, false);
}

std::string Jpeg(int width, int height, const std::vector<Rgba>& pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * width + x];
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

std::string Bmp24(int width, int height, const std::vector<Rgba>& pixels, bool topDown) {
    int stride = (width * 3 + 3) & ~3;
    uint32_t offset = 14 + 40, size = offset + stride * height;
    std::string out(size, '\0');
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, static_cast<uint32_t>(topDown ? -height : height));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < height; ++y) {
        int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * width + x];
            size_t at = offset + static_cast<size_t>(fileRow) * stride + x * 3;
            out[at] = static_cast<char>(p.b);
            out[at + 1] = static_cast<char>(p.g);
            out[at + 2] = static_cast<char>(p.r);
        }
    }
    return out;
}
