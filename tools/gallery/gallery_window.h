// The gallery's top-level window: a borderless, layered window that fades in on its timer, holds
// every frame, reports each click in its status line, is dragged by any background, and fades out
// and ends when a close button is clicked.
#pragma once

#include <memory>
#include <vector>
#include "gallery_frames.h"
#include "window_drag.h"

class CGalleryWindow : public fw::CWindowImpl<CGalleryWindow, fw::CWindow, fw::CWinTraits<WS_POPUP | WS_CLIPCHILDREN, 0>>,
                       public CBackgroundDrag<CGalleryWindow> {
public:
    static constexpr int kWidth = 1540;
    static constexpr int kHeight = 830;

    BEGIN_MSG_MAP(CGalleryWindow)
        CHAIN_MSG_MAP(CBackgroundDrag<CGalleryWindow>)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_GALLERY_CLICK, OnGalleryClick)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    // Creates, centres and shows the gallery and starts its fade-in; `quitAfter` > 0 ends the run
    // after that many milliseconds (headless screenshots).
    HWND Open(UINT quitAfter);

    int m_nFadeStep = 0;

private:
    static constexpr UINT_PTR kQuitTimer = 1;

    std::vector<std::unique_ptr<CGalleryFrame>> m_frames;
    HWND m_hStatus = nullptr;

    void BuildFrames();
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGalleryClick(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
};
