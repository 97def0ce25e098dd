// Previews: a window of the wizard opened to be looked at (the gallery, the skin sheet). It is
// built and painted as in a run but does nothing of its own: the progress page starts no install
// and is not faded, the finish box stays as it is without ending anything, and a box passes its
// buttons' clicks on to its parent instead of closing. A preview is a child of the window that
// shows it, made from its own template with the popup style turned into the child style, so
// everything it draws (the progress bar on its kept DC too) lands in that window.
#pragma once

#include "framework.h"

// The init parameter a window sees when it is opened as a preview.
constexpr LPARAM kPreviewWindow = 0x50524556;  // "PREV"

// Makes `dialog` a preview child of `parent` at (x, y) of its client area and shows it; null when
// the template is missing.
HWND CreatePreviewDialog(void* dialog, int templateId, DLGPROC proc, HWND parent, int x, int y);

template <class T>
HWND CreatePreview(T& dialog, HWND parent, int x, int y) {
    return CreatePreviewDialog(static_cast<fw::CDialogImplBaseT<fw::CWindow>*>(&dialog), T::IDD,
                               fw::CDialogImplBaseT<fw::CWindow>::DialogProc, parent, x, y);
}

// A click notification (WM_LBUTTONUP with wParam 0 and lParam the control id) for the window's
// own action: false for any other button release (left unhandled) and for a preview, which has
// passed the click on to its parent instead.
bool TakeClickNotification(HWND window, bool preview, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
