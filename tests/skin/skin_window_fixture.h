// Windows for the control and chrome tests: a fresh machine and window layer per case with the
// fake clock, and a test page (picture 201 as background) that records the click notifications
// of its controls and runs fades on its timers.
#pragma once

#include <vector>
#include "framework.h"
#include "machine_fixture.h"
#include "page_background.h"
#include "window_drag.h"
#include "window_fade.h"

class SkinWindowTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

using CTestPageTraits = fw::CWinTraits<WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0>;

class CTestPageBase : public fw::CWindowImpl<CTestPageBase, fw::CWindow, CTestPageTraits>,
                      public CFirstBkgnd<CTestPageBase> {
public:
    BEGIN_MSG_MAP(CTestPageBase)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        CHAIN_MSG_MAP(CFirstBkgnd<CTestPageBase>)
    END_MSG_MAP()

    // Creates the page at a screen point with the background's size.
    HWND CreatePage(int x, int y, int width = 550, int height = 400, DWORD exStyle = 0);

    std::vector<LPARAM> clicks;  // lParam of every WM_LBUTTONUP with wParam 0
    int presses = 0;             // WM_LBUTTONDOWN reaching the page itself
    std::vector<int> checkedAtClick;  // what a check box read when its click arrived
    const int* watchChecked = nullptr;
    int m_nFadeStep = 0;
    std::vector<int> alphas;  // the window's alpha after each fade tick

    LRESULT OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
};

// Screen pixel as 0x00RRGGBB, after composing.
uint32_t ScreenRgb(int x, int y);
// Runs the calling thread's messages with the clock moved by `ms` first.
void RunMessages(DWORD ms = 0);
