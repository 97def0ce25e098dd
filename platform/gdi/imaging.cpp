// Starting, stopping and dispatching the picture decoder.
#include <cstring>
#include <mutex>
#include <set>
#include "image_decoders.h"

namespace winhost::gdi {
namespace {

std::mutex startupMutex;
std::set<ULONG_PTR> tokens;
ULONG_PTR nextToken = 0;

bool Started() {
    std::lock_guard lock(startupMutex);
    return !tokens.empty();
}

}  // namespace

HBITMAP CreateDecodeTarget(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD>& colors) {
    std::vector<unsigned char> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;  // bottom-up, as GDI+ hands out bitmaps
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biClrUsed = static_cast<DWORD>(colors.size());
    if (!colors.empty()) std::memcpy(info->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
    void* bits = nullptr;
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

unsigned char* TargetRow(HBITMAP bitmap, int y) {
    auto surface = SurfaceOfBitmap(bitmap);
    return surface ? surface->Row(y) : nullptr;
}

}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" IMAGING_STATUS WINAPI ImagingStartup(ULONG_PTR* token) {
    if (!token) return IMAGING_INVALID_PARAMETER;
    std::lock_guard lock(startupMutex);
    *token = ++nextToken;
    tokens.insert(*token);
    return IMAGING_OK;
}

extern "C" void WINAPI ImagingShutdown(ULONG_PTR token) {
    std::lock_guard lock(startupMutex);
    tokens.erase(token);
}

extern "C" IMAGING_STATUS WINAPI ImagingDecodeMemory(LPCVOID data, DWORD size, HBITMAP* bitmap, DWORD* flags) {
    if (!bitmap) return IMAGING_INVALID_PARAMETER;
    *bitmap = nullptr;
    if (flags) *flags = 0;
    if (!Started()) return IMAGING_NOT_STARTED;
    if (!data || size < 4) return IMAGING_INVALID_PARAMETER;
    const auto* bytes = static_cast<const unsigned char*>(data);
    DWORD f = 0;
    HBITMAP result;
    // The format is recognised from the bytes, never from a name or type.
    if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
        result = DecodePng(bytes, size, &f);
    else if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        result = DecodeJpeg(bytes, size, &f);
    else if (bytes[0] == 'B' && bytes[1] == 'M')
        result = DecodeBmp(bytes, size, &f);
    else
        return IMAGING_UNKNOWN_FORMAT;
    if (!result) return IMAGING_INVALID_PARAMETER;
    *bitmap = result;
    if (flags) *flags = f;
    return IMAGING_OK;
}
