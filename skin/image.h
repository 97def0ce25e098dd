// The decoded picture the skin draws from: a DIB section decoded from PNG, JPEG or BMP bytes, with
// the drawing calls the skin uses. It stands where ATL's CImage stands on Windows.
#pragma once

#include "win32.h"

class CImage {
public:
    CImage();
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    static constexpr DWORD createAlphaChannel = 0x01;

    // Decodes picture bytes, replacing what the image held. False (and an empty image) when the
    // bytes do not decode.
    bool LoadFromMemory(const void* data, DWORD size);
    // A blank bottom-up DIB section of 24 or 32 bits, replacing what the image held; with
    // `createAlphaChannel` a 32-bit image carries the has-alpha flag.
    bool Create(int width, int height, int bpp, DWORD flags = 0);
    void Destroy();

    bool IsNull() const { return m_hBitmap == nullptr; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBPP() const { return m_nBPP; }
    // The top row's address; rows are m_nPitch bytes apart (negative: stored bottom-up).
    void* GetBits() const { return m_pBits; }
    int GetPitch() const { return m_nPitch; }
    bool HasAlphaChannel() const { return m_bHasAlpha; }
    HBITMAP GetHBITMAP() const { return m_hBitmap; }

    // Source-over blend with a constant alpha, using the per-pixel (premultiplied) alpha when the
    // image has an alpha channel; a plain copy otherwise.
    BOOL AlphaBlend(HDC dest, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                DWORD rop = SRCCOPY) const;
    // At the image's own size: an alpha draw with alpha, a copy without.
    BOOL Draw(HDC dest, int x, int y) const;

    // Live image objects in the process; the decoder runs while any exists and has decoded.
    static int LiveCount();

private:
    // Takes ownership of a DIB section and reads its layout.
    bool AttachSection(HBITMAP bitmap, bool hasAlpha);

    HBITMAP m_hBitmap = nullptr;
    void* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBPP = 0;
    int m_nPitch = 0;
    bool m_bHasAlpha = false;
};
