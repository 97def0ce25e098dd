// The application module keeps one message loop per thread.
#include "window_fixture.h"

namespace {

struct OtherThread {
    fw::CMessageLoop loop;
    BOOL added = FALSE;
    BOOL addedTwice = TRUE;
    fw::CMessageLoop* seen = nullptr;
    BOOL removed = FALSE;
    HANDLE registered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

    static DWORD WINAPI Run(LPVOID param) {
        auto* self = static_cast<OtherThread*>(param);
        self->added = fw::g_module.AddMessageLoop(&self->loop);
        self->addedTwice = fw::g_module.AddMessageLoop(&self->loop);
        self->seen = fw::g_module.GetMessageLoop();
        ::SetEvent(self->registered);
        ::WaitForSingleObject(self->release, INFINITE);
        self->removed = fw::g_module.RemoveMessageLoop();
        return 0;
    }
};

using AppModuleTest = WindowTest;

TEST_F(AppModuleTest, EachThreadFindsItsOwnLoop) {
    fw::CMessageLoop mine;
    EXPECT_EQ(fw::g_module.GetMessageLoop(), nullptr);
    EXPECT_FALSE(fw::g_module.AddMessageLoop(nullptr));
    EXPECT_TRUE(fw::g_module.AddMessageLoop(&mine));
    EXPECT_EQ(fw::g_module.GetMessageLoop(), &mine);

    OtherThread other;
    DWORD otherId = 0;
    HANDLE thread = ::CreateThread(nullptr, 0, OtherThread::Run, &other, 0, &otherId);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(::WaitForSingleObject(other.registered, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(other.added);
    EXPECT_FALSE(other.addedTwice);
    EXPECT_EQ(other.seen, &other.loop);
    EXPECT_EQ(fw::g_module.GetMessageLoop(otherId), &other.loop);
    EXPECT_EQ(fw::g_module.GetMessageLoop(), &mine);

    ::SetEvent(other.release);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_TRUE(other.removed);
    EXPECT_EQ(fw::g_module.GetMessageLoop(otherId), nullptr);
    EXPECT_TRUE(fw::g_module.RemoveMessageLoop());
    EXPECT_FALSE(fw::g_module.RemoveMessageLoop());
    ::CloseHandle(other.registered);
    ::CloseHandle(other.release);
}

TEST_F(AppModuleTest, InitTakesTheInstanceAndTermForgetsTheLoops) {
    fw::CMessageLoop loop;
    EXPECT_EQ(fw::g_module.GetModuleInstance(), ::GetModuleHandleW(nullptr));
    ASSERT_TRUE(fw::g_module.AddMessageLoop(&loop));
    fw::g_module.Term();
    EXPECT_EQ(fw::g_module.GetMessageLoop(), nullptr);
    EXPECT_EQ(fw::g_module.GetModuleInstance(), nullptr);
}

}  // namespace
