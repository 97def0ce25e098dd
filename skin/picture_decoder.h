// The picture decoder the skin's images come from: PNG, JPEG or BMP bytes, recognised by their
// content, decoded into a bottom-up DIB section. Windows decodes with its imaging component (WIC); the host
// layer with its own decoder. Pictures with an alpha channel come out as 32 bits per pixel
// (B, G, R, A, straight alpha); others as 24 or fewer bits without alpha.
#pragma once

#include "win32.h"

// The decoder runs between a start and its stop; starts and stops pair up like GDI+'s.
bool StartPictureDecoder(ULONG_PTR* token);
void StopPictureDecoder(ULONG_PTR token);

// A new DIB section the caller owns, or false when the bytes do not decode.
bool DecodePicture(const void* data, DWORD size, HBITMAP* bitmap, bool* hasAlpha);
