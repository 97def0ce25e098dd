// The wizard pages' backgrounds: mix-ins over their page (CFirstBkgnd<FirstMainDlg>, ...), each a
// face built from picture 201 and its page's extras at the first WM_ERASEBKGND, copied to the
// window on every erase after that. A page chains to the mix-in's map at the end of its own.
#pragma once

#include "face.h"
#include "framework.h"

enum class PageExtras {
    None,            // the welcome page: its text lines are drawn on every erase instead
    InstallPathBox,  // the custom-install page: the path box frame and its caption
    ProgressTrack,   // the progress page: the track, the bar's left cap and the captions
};

// Builds a page face compatible with `compatibleDC`: picture 201 at its own size and the extras.
void BuildPageBackground(HDC compatibleDC, PageExtras extras, HDC& faceDC, HBITMAP& faceBitmap, int& width,
                         int& height);

template <class T, PageExtras kExtras>
class CPageBkgnd {
public:
    CPageBkgnd() = default;
    CPageBkgnd(const CPageBkgnd&) = delete;
    CPageBkgnd& operator=(const CPageBkgnd&) = delete;
    ~CPageBkgnd() { DeleteFace(m_hBkDC, m_hBkBitmap); }

    BEGIN_MSG_MAP(CPageBkgnd)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    // Once: later calls do nothing.
    void BuildBackground(HDC compatibleDC) {
        if (m_bBkBuilt) return;
        BuildPageBackground(compatibleDC, kExtras, m_hBkDC, m_hBkBitmap, m_nBkWidth, m_nBkHeight);
        m_bBkBuilt = 1;
    }

    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        BuildBackground(dc);
        if (m_hBkDC) ::BitBlt(dc, 0, 0, m_nBkWidth, m_nBkHeight, m_hBkDC, 0, 0, SRCCOPY);
        // A page with texts of its own over the background draws them on every erase.
        if constexpr (requires(T& page, HDC target) { page.PaintBackgroundText(target); })
            static_cast<T*>(this)->PaintBackgroundText(dc);
        return 1;
    }

    HDC m_hBkDC = nullptr;
    HBITMAP m_hBkBitmap = nullptr;
    int m_nBkWidth = 0;
    int m_nBkHeight = 0;
    int m_bBkBuilt = 0;
};

// The welcome page's: picture 201 alone; the page's PaintBackgroundText(HDC) draws the path and
// the credit lines on every erase.
template <class T>
class CFirstBkgnd : public CPageBkgnd<T, PageExtras::None> {};

// The custom-install page's: the install-path box frame and "安装到:".
template <class T>
class CSecondBkgnd : public CPageBkgnd<T, PageExtras::InstallPathBox> {};

// The progress page's: the progress track, the bar's left cap, "%" and the installing caption.
template <class T>
class CThirdBkgnd : public CPageBkgnd<T, PageExtras::ProgressTrack> {};
