// A fresh machine and an empty desktop per test, on the headless display, and a window class
// whose procedure records the messages it gets.
#pragma once

#include <cstdlib>
#include <vector>
#include "machine_fixture.h"
#include "winhost/user_test.h"

namespace ut = winhost::user::test;

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    bool operator==(const Seen& o) const { return hwnd == o.hwnd && message == o.message && wParam == o.wParam; }
};

class WindowTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A recording window; `proc` answers first when given (return true when it handled the message).
    HWND MakeWindow(DWORD style, DWORD exStyle, RECT rect, HWND parent = nullptr, int id = 0);
    // Messages seen since the last Clear, limited to the ones the tests look at.
    static std::vector<UINT> Messages(HWND hwnd);
    static void Clear();
public:
    static std::vector<Seen> seen_;
    static LRESULT (*override_)(HWND, UINT, WPARAM, LPARAM, bool& handled);
};
