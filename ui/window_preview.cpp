#include "window_preview.h"

void EmbedPreview(HWND preview, HWND parent, int x, int y) {
    LONG style = ::GetWindowLongW(preview, GWL_STYLE);
    ::SetWindowLongW(preview, GWL_STYLE, (style & ~static_cast<LONG>(WS_POPUP)) | WS_CHILD);
    ::SetParent(preview, parent);
    ::SetWindowPos(preview, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(preview, SW_SHOWNA);
}
