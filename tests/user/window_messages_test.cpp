// The order of the messages that creating, showing, hiding and destroying windows send.
#include "user_fixture.h"

TEST_F(WindowTest, MessageSequencesOfTheWindowLife) {
    struct Case {
        const char* name;
        std::vector<UINT> expected;
    };
    HWND top = MakeWindow(WS_POPUP, 0, RECT{10, 20, 110, 80});
    std::vector<Case> cases = {
        {"create hidden popup",
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
        {"show", {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}},
        {"show again", {}},
        {"hide", {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}},
        {"move", {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {"destroy", {WM_DESTROY, WM_NCDESTROY}},
    };
    auto run = [&](size_t i) {
        switch (i) {
            case 1: ShowWindow(top, SW_SHOW); break;
            case 2: ShowWindow(top, SW_SHOW); break;
            case 3: ShowWindow(top, SW_HIDE); break;
            case 4: SetWindowPos(top, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); break;
            case 5: DestroyWindow(top); break;
        }
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        if (i > 0) {
            Clear();
            run(i);
        }
        EXPECT_EQ(Messages(top), cases[i].expected) << cases[i].name;
    }
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, ChildrenAreDestroyedAfterTheirParentGetsWmDestroyAndBeforeItsWmNcDestroy) {
    HWND parent = MakeWindow(WS_POPUP, 0, RECT{0, 0, 200, 200});
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, RECT{5, 5, 50, 50}, parent, 7);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetParent(child), parent);
    Clear();
    DestroyWindow(parent);
    std::vector<Seen> expected = {{parent, WM_DESTROY, 0},
                                  {child, WM_DESTROY, 0},
                                  {child, WM_NCDESTROY, 0},
                                  {parent, WM_NCDESTROY, 0}};
    std::vector<Seen> got;
    for (auto& s : seen_)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) got.push_back(s);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, ChildCreationNotifiesTheParentAndMapsPoints) {
    HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, RECT{100, 50, 400, 300});
    Clear();
    HWND child = MakeWindow(WS_CHILD, 0, RECT{10, 20, 60, 70}, parent, 3);
    ASSERT_EQ(Messages(parent), std::vector<UINT>{WM_PARENTNOTIFY});
    EXPECT_EQ(LOWORD(seen_.back().wParam), WM_CREATE);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 110);
    MapWindowPoints(nullptr, child, &p, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), parent);
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowTest, LongsTextAndProperties) {
    HWND w = MakeWindow(WS_POPUP, WS_EX_TOOLWINDOW, RECT{0, 0, 10, 10});
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    SetWindowLongW(w, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED);
    SetWindowLongPtrW(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);
    SetWindowTextW(w, TEXT("标题"));
    WCHAR buf[8];
    EXPECT_EQ(GetWindowTextW(w, buf, 8), 2);
    EXPECT_EQ(std::u16string(buf), u"标题");
    EXPECT_EQ(GetWindowTextW(w, buf, 2), 1);  // bounded copy, terminated
    EXPECT_TRUE(SetPropW(w, TEXT("Marker"), reinterpret_cast<HANDLE>(5)));
    EXPECT_EQ(GetPropW(w, TEXT("MARKER")), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(RemovePropW(w, TEXT("marker")), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropW(w, TEXT("Marker")), nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetWindowLongW(reinterpret_cast<HWND>(0x1234), GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, MonitorWorkAreaLiesAboveTheTaskbar) {
    HWND w = MakeWindow(WS_POPUP, 0, RECT{0, 0, 10, 10});
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcMonitor.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(mi.rcWork.bottom, GetSystemMetrics(SM_CYSCREEN) - 40);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(EqualRect(&work, &mi.rcWork));
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
}
