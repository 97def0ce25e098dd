// The background of the quit box, the message box and the finish notice: a face of the picture's
// size built once in WM_INITDIALOG (after the region) and copied to the window on every erase.
#pragma once

#include "win32.h"

class CBoxBackground {
public:
    CBoxBackground() = default;
    CBoxBackground(const CBoxBackground&) = delete;
    CBoxBackground& operator=(const CBoxBackground&) = delete;
    ~CBoxBackground();

    // Builds the face from `pictureId` (215 the boxes, 225 the finish notice) with the window's
    // DC. `question`, when given, is the quit box's text drawn onto it.
    void Build(HWND window, int pictureId, LPCWSTR question = nullptr);
    // The WM_ERASEBKGND answer: the face copied to `dc`; 1 (erased).
    LRESULT Erase(HDC dc) const;

    HDC m_hBkDC = nullptr;
    HBITMAP m_hBkBitmap = nullptr;
    int m_nBkWidth = 0;
    int m_nBkHeight = 0;
};

// The installed notice's background: picture 233 decoded on every erase and copied to `dc` at
// 400 x 300 when it decodes. Answers 0, as that window's handler does.
LRESULT EraseInstalledNoticeBackground(HDC dc);
