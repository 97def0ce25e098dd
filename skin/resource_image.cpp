#include "resource_image.h"

// Decodes straight from the resource bytes: they stay mapped with the executable and the decoder
// copies what it needs, so no movable memory block or stream is made.
bool LoadResourceImage(CImage& image, int id, LPCWSTR type) {
    image.Destroy();
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    if (!loaded) return false;
    const void* bytes = LockResource(loaded);
    DWORD size = SizeofResource(nullptr, resource);
    if (bytes && size) image.LoadFromMemory(bytes, size);
    FreeResource(loaded);
    return true;
}

void PremultiplyAlpha(CImage& image, bool protectWhite) {
    if (image.IsNull() || image.GetBPP() != 32 || !image.HasAlphaChannel()) return;
    BYTE* top = static_cast<BYTE*>(image.GetBits());
    const int pitch = image.GetPitch();
    for (int x = 0; x < image.GetWidth(); ++x) {
        for (int y = 0; y < image.GetHeight(); ++y) {
            BYTE* p = top + y * pitch + x * 4;
            const unsigned alpha = p[3];
            p[0] = static_cast<BYTE>(p[0] * alpha / 255);
            p[1] = static_cast<BYTE>(p[1] * alpha / 255);
            p[2] = static_cast<BYTE>(p[2] * alpha / 255);
            if (protectWhite && p[0] == 255 && p[1] == 255 && p[2] == 255) p[0] = 254;
        }
    }
}
