// The picture decoder of the host layer, in the place GDI+ takes on Windows: PNG, JPEG and BMP bytes
// decoded into a bottom-up DIB section. Like GDI+ it must be started before use and shut down
// after; each startup hands out a token that its shutdown returns.
#pragma once

#include "wintypes.h"

extern "C" {

typedef int IMAGING_STATUS;
#define IMAGING_OK 0
#define IMAGING_INVALID_PARAMETER 2
#define IMAGING_OUT_OF_MEMORY 3
#define IMAGING_UNKNOWN_FORMAT 13
#define IMAGING_NOT_STARTED 18

// The picture has an alpha channel: 32 bits per pixel, B, G, R, A with straight (not premultiplied)
// alpha. Pictures without it keep their depth: 24 bits, or 8 bits with a colour table.
#define IMAGING_FLAG_HAS_ALPHA 0x00000001u

IMAGING_STATUS WINAPI ImagingStartup(ULONG_PTR* token);
void WINAPI ImagingShutdown(ULONG_PTR token);
// Decodes the bytes of a PNG, JPEG or BMP file, recognised by their content, into a new DIB
// section the caller owns. Fails with IMAGING_NOT_STARTED while no startup is in effect.
IMAGING_STATUS WINAPI ImagingDecodeMemory(LPCVOID data, DWORD size, HBITMAP* bitmap, DWORD* flags);

}  // extern "C"
