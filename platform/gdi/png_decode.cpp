// PNG decoding with libpng: pictures with an alpha channel (RGBA, grey with alpha, or a
// transparency chunk, palette entries included) become 32-bit straight-alpha pixels; opaque colour
// pictures 24 bits; opaque palette and grey pictures 8 bits with a colour table.
#include <png.h>
#include <cstring>
#include "image_decoders.h"

namespace winhost::gdi {
namespace {

struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->size - r->pos < length) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

void SilentWarning(png_structp, png_const_charp) {}
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

HBITMAP DecodePng(const unsigned char* data, size_t size, DWORD* flags) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, SilentWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    Reader reader{data, size, 0};
    HBITMAP volatile bitmap = nullptr;
    std::vector<png_bytep>* volatile rows = new std::vector<png_bytep>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS);
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) png_error(png, "size");

    int bits;
    std::vector<RGBQUAD> colors;
    if (depth == 16) png_set_strip_16(png);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || transparency;
    if (alpha) {
        png_set_expand(png);  // palette to RGB, tRNS to alpha, grey to 8 bits
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        bits = 32;
    } else if (colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY) {
        if (depth < 8) png_set_packing(png);
        bits = 8;
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &palette, &count);
            for (int i = 0; i < count; ++i) colors.push_back(RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0});
        } else {
            // Grey levels spread over the full range for depths below 8.
            int levels = 1 << (depth > 8 ? 8 : depth);
            for (int i = 0; i < levels; ++i) {
                BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));
                colors.push_back(RGBQUAD{v, v, v, 0});
            }
        }
    } else {
        png_set_bgr(png);
        bits = 24;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    bitmap = CreateDecodeTarget(static_cast<int>(width), static_cast<int>(height), bits, colors);
    if (!bitmap) png_error(png, "memory");
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = TargetRow(bitmap, static_cast<int>(y));
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    *flags = alpha ? IMAGING_FLAG_HAS_ALPHA : 0;
    return bitmap;
}

}  // namespace winhost::gdi
