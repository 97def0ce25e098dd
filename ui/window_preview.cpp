#include "window_preview.h"

#include <cstring>
#include <vector>
#include "skin_control.h"
#include "window_thunk.h"

namespace {

// DLGTEMPLATEEX starts with dlgVer, signature (0xFFFF), helpID and exStyle before its style;
// DLGTEMPLATE starts with its style.
size_t StyleOffset(const BYTE* bytes, DWORD size) {
    WORD signature = 0;
    if (size >= 4) std::memcpy(&signature, bytes + 2, sizeof signature);
    return signature == 0xFFFF ? 12 : 0;
}

}  // namespace

HWND CreatePreviewDialog(void* dialog, int templateId, DLGPROC proc, HWND parent, int x, int y) {
    HINSTANCE module = fw::detail::ModuleInstance();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!bytes || size < 16) return nullptr;
    // A DWORD-aligned copy, as templates must be.
    std::vector<DWORD> copy((size + 3) / 4);
    std::memcpy(copy.data(), bytes, size);
    BYTE* patched = reinterpret_cast<BYTE*>(copy.data());
    size_t at = StyleOffset(bytes, size);
    DWORD style = 0;
    std::memcpy(&style, patched + at, sizeof style);
    style = (style & ~static_cast<DWORD>(WS_POPUP | WS_VISIBLE)) | WS_CHILD;
    std::memcpy(patched + at, &style, sizeof style);

    fw::detail::SetCreatingObject(dialog);
    HWND window = ::CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(patched), parent, proc,
                                               kPreviewWindow);
    fw::detail::SetCreatingObject(nullptr);
    if (!window) return nullptr;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window, SW_SHOWNA);
    return window;
}

bool TakeClickNotification(HWND window, bool preview, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (wParam != 0) {
        bHandled = FALSE;
        return false;
    }
    if (!preview) return true;
    PostClickNotification(window, static_cast<int>(lParam));
    return false;
}
