// The picture decoder over the host layer's imaging API.
#include "picture_decoder.h"

#include "winhost/imaging.h"

// This succeeds only when the layer reports IMAGING_OK, and the token it fills is the one
// StopPictureDecoder is given back.
bool StartPictureDecoder(ULONG_PTR* token) { return ImagingStartup(token) == IMAGING_OK; }

void StopPictureDecoder(ULONG_PTR token) { ImagingShutdown(token); }

bool DecodePicture(const void* data, DWORD size, HBITMAP* bitmap, bool* hasAlpha) {
    DWORD flags = 0;
    *bitmap = nullptr;
    // On failure *bitmap stays null and *hasAlpha is left untouched.
    if (ImagingDecodeMemory(data, size, bitmap, &flags) != IMAGING_OK) return false;
    *hasAlpha = (flags & IMAGING_FLAG_HAS_ALPHA) != 0;
    return true;
}
