#include "picture_cache.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>
#include "wide_string.h"

namespace {

// A decoded picture as the decoder made it: rows top first.
struct DecodedPicture {
    std::vector<BYTE> source;  // the resource bytes it was decoded from
    int width = 0;
    int height = 0;
    int bpp = 0;
    bool hasAlpha = false;
    std::vector<BYTE> rows;
};

// Module, type (a number or a name) and id.
using PictureKey = std::tuple<HMODULE, ULONG_PTR, WideString, int>;

std::mutex g_cacheLock;
std::map<PictureKey, std::shared_ptr<const DecodedPicture>> g_pictures;
int g_nDecodes = 0;

PictureKey KeyOf(HMODULE module, int id, LPCWSTR type) {
    if (!module) module = GetModuleHandleW(nullptr);
    if (IS_INTRESOURCE(type)) return {module, reinterpret_cast<ULONG_PTR>(type), WideString(), id};
    WideString name(type);
    // Resource type names match without regard to case.
    for (auto& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<WCHAR>(c - 'a' + 'A');
    return {module, 0, name, id};
}

size_t RowBytes(int width, int bpp) { return static_cast<size_t>(width) * bpp / 8; }

std::shared_ptr<const DecodedPicture> Keep(const CImage& image, const void* bytes, DWORD size) {
    auto picture = std::make_shared<DecodedPicture>();
    picture->source.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    picture->width = image.GetWidth();
    picture->height = image.GetHeight();
    picture->bpp = image.GetBPP();
    picture->hasAlpha = image.HasAlphaChannel();
    size_t rowBytes = RowBytes(picture->width, picture->bpp);
    // Appended row by row rather than sized first: a large picture is not zeroed before the copy.
    picture->rows.reserve(rowBytes * picture->height);
    const BYTE* top = static_cast<const BYTE*>(image.GetBits());
    for (int y = 0; y < picture->height; ++y) {
        const BYTE* row = top + static_cast<ptrdiff_t>(y) * image.GetPitch();
        picture->rows.insert(picture->rows.end(), row, row + rowBytes);
    }
    return picture;
}

bool CopyOut(const DecodedPicture& picture, CImage& image) {
    if (!image.Create(picture.width, picture.height, picture.bpp, picture.hasAlpha ? CImage::createAlphaChannel : 0))
        return false;
    size_t rowBytes = RowBytes(picture.width, picture.bpp);
    BYTE* top = static_cast<BYTE*>(image.GetBits());
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(top + static_cast<ptrdiff_t>(y) * image.GetPitch(), &picture.rows[rowBytes * y], rowBytes);
    return true;
}

bool SameSource(const DecodedPicture& picture, const void* bytes, DWORD size) {
    return picture.source.size() == size && std::memcmp(picture.source.data(), bytes, size) == 0;
}

}  // namespace

bool LoadCachedPicture(CImage& image, HMODULE module, int id, LPCWSTR type, const void* bytes, DWORD size) {
    image.Destroy();
    PictureKey key = KeyOf(module, id, type);
    std::shared_ptr<const DecodedPicture> kept;
    {
        std::lock_guard<std::mutex> lock(g_cacheLock);
        auto it = g_pictures.find(key);
        if (it != g_pictures.end() && SameSource(*it->second, bytes, size)) kept = it->second;
    }
    if (kept) return CopyOut(*kept, image);
    // Decoded outside the lock: another thread's pictures need not wait for this one.
    if (!image.LoadFromMemory(bytes, size)) return false;
    std::lock_guard<std::mutex> lock(g_cacheLock);
    ++g_nDecodes;
    // Pictures with a colour table are decoded every time; the copy would need the table too.
    if (image.GetBPP() >= 24) g_pictures[key] = Keep(image, bytes, size);
    return true;
}

int CachedPictureDecodes() {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    return g_nDecodes;
}
