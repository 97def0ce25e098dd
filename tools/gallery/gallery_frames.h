// The gallery's frames: each is one window frame of the skin, built as a child of the gallery with
// its background, region and controls as the installer's window has them. Clicks of their
// controls are passed to the gallery (WM_GALLERY_CLICK: wParam the frame's index, lParam the id),
// and a press on a frame's background drags the gallery.
#pragma once

#include <memory>
#include <vector>
#include "framework.h"

constexpr UINT WM_GALLERY_CLICK = WM_APP + 1;

class CGalleryFrame {
public:
    virtual ~CGalleryFrame() = default;
    virtual HWND Window() const = 0;
    // Called by the gallery on its progress timer.
    virtual void Tick() {}
    // The state a check box or the like shows, for the gallery's status line; -1 when none.
    virtual int StateOf(int /*id*/) const { return -1; }
};

// Builds every frame inside `gallery` (client coordinates) and returns them in display order.
std::vector<std::unique_ptr<CGalleryFrame>> CreateGalleryFrames(HWND gallery);
