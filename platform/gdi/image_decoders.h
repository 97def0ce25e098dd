// The decoders behind ImagingDecodeMemory. Each makes a bottom-up DIB section or returns null.
#pragma once

#include "gdi_internal.h"

namespace winhost::gdi {

// A bottom-up DIB section of the given depth; `colors` fills an 8-bit colour table.
HBITMAP CreateDecodeTarget(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD>& colors = {});
// The DIB section's pixel rows, top row first.
unsigned char* TargetRow(HBITMAP bitmap, int y);

HBITMAP DecodePng(const unsigned char* data, size_t size, DWORD* flags);
HBITMAP DecodeJpeg(const unsigned char* data, size_t size, DWORD* flags);
HBITMAP DecodeBmp(const unsigned char* data, size_t size, DWORD* flags);

}  // namespace winhost::gdi
