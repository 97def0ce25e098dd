// BMP decoding: uncompressed 8, 24 and 32-bit files (32-bit BI_RGB pixels carry no alpha, as GDI+
// reads them), bottom-up or top-down.
#include <cstring>
#include "image_decoders.h"

namespace winhost::gdi {

HBITMAP DecodeBmp(const unsigned char* data, size_t size, DWORD* flags) {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    if (size < sizeof(file) + sizeof(header)) return nullptr;
    std::memcpy(&file, data, sizeof(file));
    std::memcpy(&header, data + sizeof(file), sizeof(header));
    if (header.biSize < sizeof(header) || header.biSize > size - sizeof(file)) return nullptr;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) return nullptr;
    if (header.biCompression != BI_RGB) return nullptr;
    int bits = header.biBitCount;
    if (bits != 8 && bits != 24 && bits != 32) return nullptr;
    int width = header.biWidth;
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (width > 0x7FFF || height > 0x7FFF) return nullptr;
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (file.bfOffBits > size || size - file.bfOffBits < stride * height) return nullptr;

    std::vector<RGBQUAD> colors;
    if (bits == 8) {
        size_t count = header.biClrUsed ? header.biClrUsed : 256;
        size_t tableAt = sizeof(file) + header.biSize;
        if (count > 256 || tableAt + count * sizeof(RGBQUAD) > file.bfOffBits) return nullptr;
        colors.resize(count);
        std::memcpy(colors.data(), data + tableAt, count * sizeof(RGBQUAD));
    }
    HBITMAP bitmap = CreateDecodeTarget(width, height, bits, colors);
    if (!bitmap) return nullptr;
    for (int y = 0; y < height; ++y) {
        int fileRow = header.biHeight > 0 ? height - 1 - y : y;
        std::memcpy(TargetRow(bitmap, y), data + file.bfOffBits + stride * fileRow, stride);
    }
    *flags = 0;
    return bitmap;
}

}  // namespace winhost::gdi
