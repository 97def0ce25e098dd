#include "display_path.h"

#include <cstring>
#include "install_folder.h"
#include "skin_font.h"

namespace {

constexpr WCHAR kMarker[] = TEXT("\\...\\");
constexpr int kMarkerLength = 5;

int Find(const WCHAR* text, const WCHAR* what, int whatLength) {
    for (int i = 0; text[i]; ++i) {
        int k = 0;
        while (k < whatLength && text[i + k] == what[k]) ++k;
        if (k == whatLength) return i;
    }
    return -1;
}

int LastBackslash(const WCHAR* text, int length) {
    for (int i = length - 1; i >= 0; --i)
        if (text[i] == u'\\') return i;
    return -1;
}

}  // namespace

bool ShortenDisplayPathStep(WCHAR* path, int capacity) {
    if (capacity != kDisplayPathCapacity) return false;
    WCHAR copy[kDisplayPathCapacity];
    int length = 0;
    int marker = Find(path, kMarker, kMarkerLength);
    // Without the marker's first backslash and dots: C:\A\...\c reads C:\A\c again.
    for (int i = 0; path[i] && length < capacity - 1; ++i)
        if (marker < 0 || i < marker || i >= marker + kMarkerLength - 1) copy[length++] = path[i];
    copy[length] = 0;
    int last = LastBackslash(copy, length);
    if (last < 0) return false;
    int above = LastBackslash(copy, last);
    if (above < 0) return false;
    const WCHAR* lastComponent = copy + last + 1;
    int lastLength = length - last - 1;
    if (above + kMarkerLength + lastLength >= capacity) return false;
    WCHAR result[kDisplayPathCapacity];
    std::memcpy(result, copy, sizeof(WCHAR) * static_cast<size_t>(above));
    std::memcpy(result + above, kMarker, sizeof(WCHAR) * kMarkerLength);
    std::memcpy(result + above + kMarkerLength, lastComponent, sizeof(WCHAR) * static_cast<size_t>(lastLength));
    result[above + kMarkerLength + lastLength] = 0;
    std::memcpy(path, result, sizeof(WCHAR) * static_cast<size_t>(above + kMarkerLength + lastLength + 1));
    return true;
}

SIZE FitDisplayPath(WCHAR* path, int capacity, const std::function<SIZE(const WCHAR*)>& measure) {
    SIZE extent = measure(path);
    while (extent.cx > kDisplayPathMaxWidth) {
        if (!ShortenDisplayPathStep(path, capacity)) break;
        extent = measure(path);
    }
    return extent;
}

SIZE ComputeDisplayPath(HWND window, const char* folder, WCHAR* path, int capacity) {
    if (MultiByteToWideChar(kInstallerCodePage, 0, folder, -1, path, capacity) <= 0) path[0] = 0;
    path[capacity - 1] = 0;
    HDC dc = ::GetDC(window);
    HFONT font = CreateSkinFont(12);
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE extent = FitDisplayPath(path, capacity, [dc](const WCHAR* text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, ::lstrlenW(text), &size);
        return size;
    });
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    ::DeleteObject(font);
    return extent;
}
