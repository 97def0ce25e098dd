// The message loop: idle handlers run while the queue is empty and again only after a message
// that is not a paint, a mouse move or the system timer message; filters see messages first and
// can take them; the loop ends with the quit message's code.
#include <string>
#include <vector>
#include "window_fixture.h"

namespace {

constexpr UINT kSystemTimer = 0x0118;

class CRecordingWindow : public fw::CWindowImpl<CRecordingWindow> {
public:
    BEGIN_MSG_MAP(CRecordingWindow)
        MESSAGE_RANGE_HANDLER(WM_NCMOUSEMOVE, 0xFFFF, OnAny)
    END_MSG_MAP()

    std::vector<UINT>* dispatched = nullptr;
    LRESULT OnAny(UINT msg, WPARAM, LPARAM, BOOL& bHandled) {
        if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE || msg == kSystemTimer || msg >= WM_USER)
            dispatched->push_back(msg);
        bHandled = FALSE;
        return 0;
    }
};

// Each idle call posts the next group of messages (or the quit message when none is left) and
// notes itself in the trail; one round per idle call.
class CScriptedIdle : public fw::CIdleHandler {
public:
    HWND window = nullptr;
    std::vector<std::vector<UINT>> groups;
    std::vector<UINT>* trail = nullptr;
    size_t next = 0;
    BOOL OnIdle() override {
        trail->push_back(0);  // 0 marks an idle call
        if (next == groups.size()) {
            ::PostQuitMessage(7);
        } else {
            for (UINT msg : groups[next]) ::PostMessageW(window, msg, 0, 0);
            ++next;
        }
        return FALSE;
    }
};

class CTakingFilter : public fw::CMessageFilter {
public:
    UINT take = 0;
    int seen = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        ++seen;
        return msg->message == take;
    }
};

class MessageLoopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RECT rect{0, 0, 50, 50};
        ASSERT_NE(window_.Create(nullptr, rect, TEXT("loop"), WS_POPUP), nullptr);
        window_.dispatched = &trail_;
        idle_.window = window_;
        idle_.trail = &trail_;
        ASSERT_TRUE(loop_.AddIdleHandler(&idle_));
        // A message the window's creation left waiting would shift the first idle call.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        trail_.clear();
    }
    CRecordingWindow window_;
    CScriptedIdle idle_;
    fw::CMessageLoop loop_;
    std::vector<UINT> trail_;
};

TEST_F(MessageLoopTest, IdleResumesOnlyAfterMessagesThatDoWork) {
    idle_.groups = {
        {WM_MOUSEMOVE, WM_USER + 1},                    // the move alone would not wake idle again
        {WM_NCMOUSEMOVE, kSystemTimer, WM_USER + 2},
        {WM_USER + 3},
    };
    EXPECT_EQ(loop_.Run(), 7);
    std::vector<UINT> expected = {0, WM_MOUSEMOVE, WM_USER + 1, 0, WM_NCMOUSEMOVE, kSystemTimer, WM_USER + 2,
                                  0, WM_USER + 3, 0};
    EXPECT_EQ(trail_, expected);
}

TEST_F(MessageLoopTest, IdleMessageRule) {
    struct Case {
        UINT msg;
        BOOL resumes;
    } cases[] = {
        {WM_PAINT, FALSE}, {WM_MOUSEMOVE, FALSE}, {WM_NCMOUSEMOVE, FALSE}, {kSystemTimer, FALSE},
        {WM_TIMER, TRUE},  {WM_LBUTTONUP, TRUE},  {WM_KEYDOWN, TRUE},      {WM_USER, TRUE},
    };
    for (const Case& c : cases) {
        MSG msg{};
        msg.message = c.msg;
        EXPECT_EQ(fw::CMessageLoop::IsIdleMessage(&msg), c.resumes) << c.msg;
    }
}

TEST_F(MessageLoopTest, NewestFilterSeesMessagesFirstAndATakenMessageIsNotDispatched) {
    CTakingFilter older, newer;
    older.take = WM_USER + 1;
    newer.take = WM_USER + 2;
    ASSERT_TRUE(loop_.AddMessageFilter(&older));
    ASSERT_TRUE(loop_.AddMessageFilter(&newer));
    EXPECT_FALSE(loop_.AddMessageFilter(&newer));  // once
    idle_.groups = {{WM_USER + 1, WM_USER + 2, WM_USER + 3}};
    EXPECT_EQ(loop_.Run(), 7);
    std::vector<UINT> expected = {0, WM_USER + 3, 0};
    EXPECT_EQ(trail_, expected);
    EXPECT_EQ(newer.seen, 3);  // the quit message ends the loop unfiltered
    EXPECT_EQ(older.seen, 2);  // not the one the newer filter took
}

TEST_F(MessageLoopTest, RemovedHandlersAreNotCalled) {
    CTakingFilter filter;
    filter.take = WM_USER + 1;
    ASSERT_TRUE(loop_.AddMessageFilter(&filter));
    EXPECT_TRUE(loop_.RemoveMessageFilter(&filter));
    EXPECT_FALSE(loop_.RemoveMessageFilter(&filter));
    idle_.groups = {{WM_USER + 1}};
    EXPECT_EQ(loop_.Run(), 7);
    EXPECT_EQ(filter.seen, 0);
    EXPECT_EQ(trail_, (std::vector<UINT>{0, WM_USER + 1, 0}));
    EXPECT_TRUE(loop_.RemoveIdleHandler(&idle_));
    EXPECT_FALSE(loop_.RemoveIdleHandler(&idle_));
}

}  // namespace
