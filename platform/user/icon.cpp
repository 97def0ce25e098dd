// Icons from the program's resources (an RT_GROUP_ICON directory over RT_ICON images, each a PNG
// or a DIB with its mask) and the caret functions. An icon handle holds a 32-bit picture.
#include <cstring>
#include "user_internal.h"

using namespace winhost::user;

namespace {

struct IconTable {
    std::mutex m;
    std::map<HICON, HBITMAP> icons;
    ULONG_PTR next = 0x7E000000u;
};
IconTable& Icons() {
    static IconTable t;
    return t;
}

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// A DIB icon image: the colour rows, then the 1-bit mask rows, both bottom-up; height counts both.
HBITMAP DecodeDib(const BYTE* data, DWORD size) {
    if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biBitCount != 32) return nullptr;
    int w = h.biWidth, ht = h.biHeight / 2;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -ht, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    const BYTE* src = data + h.biSize;
    if (h.biSize + static_cast<size_t>(w) * ht * 4 > size) return bmp;
    for (int y = 0; y < ht; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + y * w * 4, src + (ht - 1 - y) * w * 4, w * 4);
    return bmp;
}

HICON LoadIconResource(HINSTANCE instance, LPCWSTR name, int cx, int cy) {
    HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(module, name, RT_GROUP_ICON);
    if (!group) return nullptr;
    auto dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    DWORD dirSize = SizeofResource(module, group);
    if (!dir || dirSize < 6) return nullptr;
    WORD count;
    std::memcpy(&count, dir + 4, 2);
    if (6 + static_cast<size_t>(count) * sizeof(GroupEntry) > dirSize || count == 0) return nullptr;
    // The image nearest the asked size, the deepest among equals.
    int best = -1, bestScore = 1 << 30;
    for (int i = 0; i < count; ++i) {
        GroupEntry e;
        std::memcpy(&e, dir + 6 + i * sizeof(GroupEntry), sizeof e);
        int w = e.width ? e.width : 256, h = e.height ? e.height : 256;
        int score = std::abs(w - cx) + std::abs(h - cy);
        score = score * 64 - e.bitCount;
        if (score < bestScore) bestScore = score, best = i;
    }
    GroupEntry e;
    std::memcpy(&e, dir + 6 + best * sizeof(GroupEntry), sizeof e);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(e.id), RT_ICON);
    if (!image) return nullptr;
    auto bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, image)));
    DWORD size = SizeofResource(module, image);
    HBITMAP bmp = nullptr;
    if (size >= 8 && std::memcmp(bytes, "\x89PNG", 4) == 0) {
        ULONG_PTR token;
        ImagingStartup(&token);
        DWORD flags;
        ImagingDecodeMemory(bytes, size, &bmp, &flags);
        ImagingShutdown(token);
    } else {
        bmp = DecodeDib(bytes, size);
    }
    if (!bmp) return nullptr;
    auto& t = Icons();
    std::lock_guard lock(t.m);
    HICON icon = reinterpret_cast<HICON>(t.next++);
    t.icons[icon] = bmp;
    return icon;
}

}  // namespace

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_CURSOR) return LoadCursorW(instance, name);
    if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 32;
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : 32;
    HICON icon = LoadIconResource(instance, name, cx, cy);
    if (!icon) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return icon;
}

extern "C" HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!instance) return reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x7D000000u | reinterpret_cast<ULONG_PTR>(name)));
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                         GetSystemMetrics(SM_CYICON), 0));
}

extern "C" BOOL WINAPI DestroyIcon(HICON icon) {
    auto& t = Icons();
    std::lock_guard lock(t.m);
    auto it = t.icons.find(icon);
    if (it == t.icons.end()) return FALSE;
    DeleteObject(it->second);
    t.icons.erase(it);
    return TRUE;
}

extern "C" BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
    auto& t = Icons();
    std::lock_guard lock(t.m);
    auto it = t.icons.find(icon);
    if (it == t.icons.end() || !info) return FALSE;
    *info = ICONINFO{TRUE, 0, 0, nullptr, it->second};
    return TRUE;
}

extern "C" BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
    HBITMAP bmp;
    {
        auto& t = Icons();
        std::lock_guard lock(t.m);
        auto it = t.icons.find(icon);
        if (it == t.icons.end()) return FALSE;
        bmp = it->second;
    }
    BITMAP b{};
    GetObjectW(bmp, sizeof b, &b);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, x, y, cx ? cx : b.bmWidth, cy ? cy : b.bmHeight, mem, 0, 0, b.bmWidth, b.bmHeight, blend);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

extern "C" BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, 0); }

// ---- caret: the EDIT control draws its own; these keep the documented bookkeeping ----
namespace {
std::mutex g_caretMutex;
HWND g_caretWindow = nullptr;
POINT g_caretPos{};
}  // namespace

extern "C" BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP, int, int) {
    std::lock_guard lock(g_caretMutex);
    g_caretWindow = hwnd;
    g_caretPos = POINT{};
    return hwnd != nullptr;
}
extern "C" BOOL WINAPI DestroyCaret(void) {
    std::lock_guard lock(g_caretMutex);
    g_caretWindow = nullptr;
    return TRUE;
}
extern "C" BOOL WINAPI ShowCaret(HWND) { return g_caretWindow != nullptr; }
extern "C" BOOL WINAPI HideCaret(HWND) { return g_caretWindow != nullptr; }
extern "C" BOOL WINAPI SetCaretPos(int x, int y) {
    std::lock_guard lock(g_caretMutex);
    g_caretPos = POINT{x, y};
    return g_caretWindow != nullptr;
}
extern "C" BOOL WINAPI GetCaretPos(LPPOINT p) {
    std::lock_guard lock(g_caretMutex);
    if (!p) return FALSE;
    *p = g_caretPos;
    return TRUE;
}
extern "C" UINT WINAPI GetCaretBlinkTime(void) { return 530; }
