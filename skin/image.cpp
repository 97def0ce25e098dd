/*
 * Wraps a DIB section with its size, depth, row layout and alpha flag, filled either by decoding
 * bytes or as a blank section, and draws it by selecting it into a temporary memory DC. A
 * process-wide count of live images, kept under the same mutex as the decoder token, starts the
 * picture decoder at the first decode and stops it when the last image is destroyed.
 */
#include "image.h"

#include <mutex>
#include "picture_decoder.h"

namespace {

// The decoder is started by the first decode and shut down with the last image object.
std::mutex g_decoderLock;
int g_nImages = 0;
ULONG_PTR g_decoderToken = 0;

bool EnsureDecoderStarted() {
    std::lock_guard<std::mutex> lock(g_decoderLock);
    // Holding the same lock as the constructor and destructor keeps a start from overlapping a
    // stop by the last image.
    if (g_decoderToken) return true;
    return StartPictureDecoder(&g_decoderToken);
}

// Runs a draw with the image's bitmap selected into a memory DC.
template <typename Draw>
BOOL WithImageDC(HBITMAP bitmap, Draw draw) {
    if (!bitmap) return FALSE;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return FALSE;
    HGDIOBJ old = SelectObject(dc, bitmap);
    BOOL ok = draw(dc);
    // The original bitmap is selected back before the DC is deleted, so the image's bitmap is free
    // to be selected into another DC on the next draw.
    SelectObject(dc, old);
    DeleteDC(dc);
    return ok;
}

}  // namespace

CImage::CImage() {
    std::lock_guard<std::mutex> lock(g_decoderLock);
    ++g_nImages;
}

CImage::~CImage() {
    Destroy();
    std::lock_guard<std::mutex> lock(g_decoderLock);
    // Destroy runs outside the lock, which guards only the count and the token. An image that
    // never decoded still counts, so the decoder keeps running until every image is gone.
    if (--g_nImages == 0 && g_decoderToken) {
        StopPictureDecoder(g_decoderToken);
        g_decoderToken = 0;
    }
}

int CImage::LiveCount() {
    std::lock_guard<std::mutex> lock(g_decoderLock);
    return g_nImages;
}

void CImage::Destroy() {
    if (m_hBitmap) DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = m_nBPP = m_nPitch = 0;
    m_bHasAlpha = false;
}

bool CImage::LoadFromMemory(const void* data, DWORD size) {
    Destroy();
    if (!EnsureDecoderStarted()) return false;
    HBITMAP bitmap = nullptr;
    bool hasAlpha = false;
    if (!DecodePicture(data, size, &bitmap, &hasAlpha)) return false;
    return AttachSection(bitmap, hasAlpha);
}

bool CImage::Create(int width, int height, int bpp, DWORD flags) {
    Destroy();
    if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32)) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as decoded pictures are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    return AttachSection(bitmap, bpp == 32 && (flags & createAlphaChannel));
}

bool CImage::AttachSection(HBITMAP bitmap, bool hasAlpha) {
    DIBSECTION ds;
    // GetObject fills the full DIBSECTION only for a DIB section; anything else is rejected and
    // deleted, so this call owns the bitmap either way.
    if (GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(ds)) {
        DeleteObject(bitmap);
        return false;
    }
    m_hBitmap = bitmap;
    m_nWidth = ds.dsBm.bmWidth;
    m_nHeight = ds.dsBm.bmHeight;
    m_nBPP = ds.dsBm.bmBitsPixel;
    BYTE* lowest = static_cast<BYTE*>(ds.dsBm.bmBits);
    if (ds.dsBmih.biHeight > 0) {
        // Bottom-up: the top row is the last in memory.
        m_nPitch = -ds.dsBm.bmWidthBytes;
        // For example, 10 pixels of 24 bits are 30 bytes, padded to a row width of 32; with a
        // height of 5, the top row starts 4 * 32 = 128 bytes in and the pitch is -32.
        m_pBits = lowest + (m_nHeight - 1) * ds.dsBm.bmWidthBytes;
    } else {
        m_nPitch = ds.dsBm.bmWidthBytes;
        m_pBits = lowest;
    }
    m_bHasAlpha = hasAlpha;
    return true;
}

BOOL CImage::AlphaBlend(HDC dest, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                        int srcWidth, int srcHeight, BYTE alpha, BYTE op) const {
    // Without an alpha channel the per-pixel flag stays off, so with the default constant alpha of
    // 255 the blend is a plain copy.
    BLENDFUNCTION blend{op, 0, alpha, static_cast<BYTE>(m_bHasAlpha ? AC_SRC_ALPHA : 0)};
    return WithImageDC(m_hBitmap, [&](HDC src) {
        return ::AlphaBlend(dest, xDest, yDest, destWidth, destHeight, src, xSrc, ySrc, srcWidth, srcHeight, blend);
    });
}

BOOL CImage::BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc, DWORD rop) const {
    return WithImageDC(m_hBitmap,
                       [&](HDC src) { return ::BitBlt(dest, xDest, yDest, width, height, src, xSrc, ySrc, rop); });
}

BOOL CImage::Draw(HDC dest, int x, int y) const {
    if (m_bHasAlpha) return AlphaBlend(dest, x, y, m_nWidth, m_nHeight, 0, 0, m_nWidth, m_nHeight);
    return WithImageDC(m_hBitmap, [&](HDC src) {
        return ::StretchBlt(dest, x, y, m_nWidth, m_nHeight, src, 0, 0, m_nWidth, m_nHeight, SRCCOPY);
    });
}
