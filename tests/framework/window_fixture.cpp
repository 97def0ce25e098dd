#include "window_fixture.h"
#include "winhost/user_test.h"

void WindowTest::SetUp() {
    MachineTest::SetUp();
    winhost::user::test::Reset();
    winhost::user::test::UseFakeClock(true);
    fw::g_module.Init(nullptr);
}

void WindowTest::TearDown() {
    fw::g_module.Term();
    winhost::user::test::Reset();
    MachineTest::TearDown();
}
