#include "resource_image.h"
#include "picture_cache.h"

bool LoadResourceImage(CImage& image, int id, LPCWSTR type) { return LoadResourceImage(image, nullptr, id, type); }

// Decodes straight from the resource bytes: they stay mapped with the module and the decoder
// copies what it needs, so no movable memory block or stream is made. Each picture is decoded
// once per process; later loads copy the decoded pixels.
bool LoadResourceImage(CImage& image, HMODULE module, int id, LPCWSTR type) {
    image.Destroy();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return false;
    const void* bytes = LockResource(loaded);
    DWORD size = SizeofResource(module, resource);
    if (bytes && size) LoadCachedPicture(image, module, id, type, bytes, size);
    FreeResource(loaded);
    return true;
}

void PremultiplyAlpha(CImage& image, bool protectWhite) {
    if (image.IsNull() || image.GetBPP() != 32 || !image.HasAlphaChannel()) return;
    BYTE* top = static_cast<BYTE*>(image.GetBits());
    const int pitch = image.GetPitch();
    // Every pixel stands on its own, so the rows are walked in the order they lie in memory.
    for (int y = 0; y < image.GetHeight(); ++y) {
        BYTE* row = top + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < image.GetWidth(); ++x) {
            BYTE* p = row + x * 4;
            const unsigned alpha = p[3];
            p[0] = static_cast<BYTE>(p[0] * alpha / 255);
            p[1] = static_cast<BYTE>(p[1] * alpha / 255);
            p[2] = static_cast<BYTE>(p[2] * alpha / 255);
            if (protectWhite && p[0] == 255 && p[1] == 255 && p[2] == 255) p[0] = 254;
        }
    }
}
