#include "skin_window_fixture.h"
#include "winhost/user_test.h"

namespace test = winhost::user::test;

void SkinWindowTest::SetUp() {
    MachineTest::SetUp();
    test::Reset();
    test::UseFakeClock(true);
    fw::g_module.Init(nullptr);
}

void SkinWindowTest::TearDown() {
    fw::g_module.Term();
    test::Reset();
    MachineTest::TearDown();
}

HWND CTestPageBase::CreatePage(int x, int y, int width, int height, DWORD exStyle) {
    RECT rect{x, y, x + width, y + height};
    HWND window = Create(nullptr, rect, TEXT("page"), 0, exStyle);
    RunMessages();
    return window;
}

LRESULT CTestPageBase::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (wParam != 0) {
        bHandled = FALSE;
        return 0;
    }
    clicks.push_back(lParam);
    if (watchChecked) checkedAtClick.push_back(*watchChecked);
    return 0;
}

LRESULT CTestPageBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    ++presses;
    bHandled = FALSE;
    return 0;
}

LRESULT CTestPageBase::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    bool ended;
    if (wParam == kTimerFadeIn)
        ended = FadeInTick(m_hWnd, m_nFadeStep);
    else if (wParam == kTimerFadeOut)
        ended = FadeOutTick(m_hWnd, m_nFadeStep);
    else {
        bHandled = FALSE;
        return 0;
    }
    BYTE alpha = 0;
    DWORD flags = 0;
    ::GetLayeredWindowAttributes(m_hWnd, nullptr, &alpha, &flags);
    alphas.push_back(alpha);
    if (ended) KillTimer(wParam);
    return 0;
}

uint32_t ScreenRgb(int x, int y) {
    test::Compose();
    return test::ScreenPixel(x, y) & 0xFFFFFF;
}

void RunMessages(DWORD ms) {
    if (ms) test::AdvanceClock(ms);
    while (test::Pump() > 0) {
    }
}
