// Message queues, one per thread: posted messages, messages sent from other threads (delivered on
// the receiving window's own thread while it waits or fetches), raw input, WM_PAINT and WM_TIMER
// made when nothing else waits, and WM_QUIT.
#include <algorithm>
#include "user_internal.h"
#include "winhost/host.h"
#include "winhost/user_test.h"

namespace winhost::user {
namespace {

struct QueueTable {
    std::mutex m;
    std::map<DWORD, std::shared_ptr<Queue>> queues;
};

QueueTable& Queues() {
    static QueueTable table;
    return table;
}

thread_local std::shared_ptr<Queue> t_queue;
thread_local int t_inSend = 0;

bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    if (min > max) return message >= min || message <= max;
    return message >= min && message <= max;
}

bool WindowMatches(HWND msgWindow, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return msgWindow == nullptr;
    return msgWindow == filter || IsChild(filter, msgWindow);
}

// One pass over the queue in Windows' order; true with `msg` filled when a message was found.
bool FindMessage(Queue& q, MSG& msg, HWND filter, UINT min, UINT max, UINT remove) {
    DeliverSentMessages(q);
    std::unique_lock lock(q.m);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, min, max)) continue;
        msg = *it;
        if (remove & PM_REMOVE) q.posted.erase(it);
        return true;
    }
    bool inputWanted = InRange(WM_MOUSEMOVE, min, max) || InRange(WM_KEYDOWN, min, max) ||
                       InRange(WM_NCLBUTTONDOWN, min, max) || InRange(WM_MOUSELEAVE, min, max);
    while (inputWanted && !q.input.empty()) {
        InputEvent e = q.input.front();
        q.input.pop_front();
        lock.unlock();
        MSG made{};
        bool ok = TranslateInput(q, e, made);
        lock.lock();
        if (!ok) continue;
        if (!WindowMatches(made.hwnd, filter) || !InRange(made.message, min, max) || !(remove & PM_REMOVE)) {
            q.posted.push_front(made);
            if (WindowMatches(made.hwnd, filter) && InRange(made.message, min, max)) {
                msg = made;
                return true;
            }
            continue;
        }
        msg = made;
        return true;
    }
    if (q.quit && InRange(WM_QUIT, min, max)) {
        msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(Now()), q.lastPos};
        if (remove & PM_REMOVE) q.quit = false;
        return true;
    }
    lock.unlock();
    if (InRange(WM_PAINT, min, max)) {
        if (HWND h = FindPaintWindow(q.threadId, filter)) {
            msg = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), q.lastPos};
            return true;
        }
    }
    lock.lock();
    if (InRange(WM_TIMER, min, max) && TakeDueTimer(q, filter, msg)) {
        msg.pt = q.lastPos;
        lock.unlock();
        if (HoverMessage(msg) && msg.message == WM_TIMER) msg.message = WM_NULL;
        return true;
    }
    return false;
}

void WaitForWork(Queue& q) {
    // Whatever was drawn becomes visible before the thread sleeps.
    FlushComposition();
    std::unique_lock lock(q.m);
    if (!q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quit) return;
    ULONGLONG due = NextTimerDue(q);
    ULONGLONG now = Now();
    if (due != ~0ULL && due <= now) return;
    if (due == ~0ULL)
        q.cv.wait(lock);
    else
        q.cv.wait_for(lock, std::chrono::milliseconds(due - now));
}

}  // namespace

std::shared_ptr<Queue> CurrentQueue() {
    if (t_queue) return t_queue;
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    std::lock_guard lock(Queues().m);
    Queues().queues[q->threadId] = q;
    t_queue = q;
    return q;
}

std::shared_ptr<Queue> QueueOfThread(DWORD threadId) {
    std::lock_guard lock(Queues().m);
    auto it = Queues().queues.find(threadId);
    return it == Queues().queues.end() ? nullptr : it->second;
}

void ForgetQueues() {
    std::lock_guard lock(Queues().m);
    for (auto& [id, q] : Queues().queues) {
        std::lock_guard ql(q->m);
        q->posted.clear();
        q->input.clear();
        q->timers.clear();
        q->quit = false;
    }
}

void WakeAllQueues() {
    std::lock_guard lock(Queues().m);
    for (auto& [id, q] : Queues().queues) {
        std::lock_guard ql(q->m);
        q->Wake();
    }
}

void PostToQueue(Queue& q, const MSG& msg) {
    std::lock_guard lock(q.m);
    q.posted.push_back(msg);
    q.Wake();
}

void PushInput(Queue& q, const InputEvent& e) {
    std::lock_guard lock(q.m);
    q.input.push_back(e);
    q.Wake();
}

bool DeliverSentMessages(Queue& q) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> s;
        {
            std::lock_guard lock(q.m);
            if (q.sent.empty()) return any;
            s = q.sent.front();
            q.sent.pop_front();
        }
        ++t_inSend;
        LRESULT r = CallProc(s->hwnd, s->message, s->wParam, s->lParam);
        --t_inSend;
        any = true;
        std::lock_guard lock(s->from->m);
        s->result = r;
        s->done = true;
        s->from->Wake();
    }
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowRecord(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) PostMessageW(h, message, wParam, lParam);
        return TRUE;
    }
    auto w = FindWindowRecord(hwnd);
    if (!w) {
        if (IsRemoteHandle(hwnd) && RemotePost(hwnd, message, wParam, lParam)) return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT pt{};
    GetCursorPos(&pt);
    PostToQueue(*w->queue, MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), pt});
    return TRUE;
}

// The narrow form differs only for text messages, which nothing posts.
extern "C" BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd, message, wParam, lParam);
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto q = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    POINT pt{};
    GetCursorPos(&pt);
    PostToQueue(*q, MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(Now()), pt});
    return TRUE;
}

extern "C" LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowRecord(hwnd);
    if (!w) {
        if (hwnd == HWND_BROADCAST) {
            for (HWND h : TopLevelWindows()) SendMessageW(h, message, wParam, lParam);
            return 0;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->threadId == GetCurrentThreadId()) return CallProc(hwnd, message, wParam, lParam);
    // Another thread's window: the message runs there; meanwhile this thread answers what is sent to it.
    auto self = CurrentQueue();
    auto s = std::make_shared<SentMessage>();
    *s = SentMessage{hwnd, message, wParam, lParam, 0, false, self};
    {
        std::lock_guard lock(w->queue->m);
        w->queue->sent.push_back(s);
        w->queue->Wake();
    }
    for (;;) {
        DeliverSentMessages(*self);
        std::unique_lock lock(self->m);
        if (s->done) return s->result;
        if (!self->sent.empty()) continue;
        if (!IsWindow(hwnd)) return 0;
        self->cv.wait_for(lock, std::chrono::milliseconds(200));
    }
}

extern "C" LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(hwnd, message, wParam, lParam);
}

extern "C" LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT,
                                              DWORD_PTR* result) {
    if (!FindWindowRecord(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT r = SendMessageW(hwnd, message, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
}

extern "C" BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (w->threadId == GetCurrentThreadId()) {
        CallProc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    return PostMessageW(hwnd, message, wParam, lParam);
}

extern "C" BOOL WINAPI InSendMessage(void) { return t_inSend > 0; }
extern "C" BOOL WINAPI ReplyMessage(LRESULT) { return FALSE; }

extern "C" BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    auto q = CurrentQueue();
    MSG m{};
    if (!FindMessage(*q, m, hwnd, min, max, remove)) {
        FlushComposition();
        return FALSE;
    }
    if (remove & PM_REMOVE) {
        q->lastTime = m.time;
        q->lastPos = m.pt;
    }
    if (msg) *msg = m;
    return TRUE;
}

extern "C" BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto q = CurrentQueue();
    while (!FindMessage(*q, *msg, hwnd, min, max, PM_REMOVE)) WaitForWork(*q);
    q->lastTime = msg->time;
    q->lastPos = msg->pt;
    return msg->message != WM_QUIT;
}

extern "C" BOOL WINAPI WaitMessage(void) {
    auto q = CurrentQueue();
    WaitForWork(*q);
    return TRUE;
}

extern "C" DWORD WINAPI GetQueueStatus(UINT flags) {
    auto q = CurrentQueue();
    DWORD status = 0;
    {
        std::lock_guard lock(q->m);
        if (!q->posted.empty()) status |= QS_POSTMESSAGE;
        if (!q->input.empty()) status |= QS_INPUT;
        if (!q->sent.empty()) status |= QS_SENDMESSAGE;
        if (NextTimerDue(*q) <= Now()) status |= QS_TIMER;
    }
    if (FindPaintWindow(q->threadId, nullptr)) status |= QS_PAINT;
    status &= flags;
    return MAKELONG(status, status);
}

extern "C" DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms,
                                                  DWORD wakeMask) {
    ULONGLONG end = ms == INFINITE ? ~0ULL : GetTickCount64() + ms;
    for (;;) {
        for (DWORD i = 0; i < count; ++i)
            if (WaitForSingleObject(handles[i], 0) == 0 && !waitAll) return i;
        if (waitAll && count) {
            bool all = true;
            for (DWORD i = 0; i < count && all; ++i) all = WaitForSingleObject(handles[i], 0) == 0;
            if (all) return 0;
        }
        if (HIWORD(GetQueueStatus(wakeMask))) return count;
        if (GetTickCount64() >= end) return 0x102;  // WAIT_TIMEOUT
        auto q = CurrentQueue();
        FlushComposition();
        std::unique_lock lock(q->m);
        q->cv.wait_for(lock, std::chrono::milliseconds(count ? 5 : 50));
    }
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    std::lock_guard lock(q->m);
    q->quit = true;
    q->quitCode = exitCode;
    q->Wake();
}

namespace {
thread_local const MSG* t_dispatching = nullptr;
}  // namespace

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    auto w = FindWindowRecord(msg->hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return 0;
    }
    // Remembered for the message-sequence tests, which tell posted messages from sent ones.
    const MSG* outer = t_dispatching;
    t_dispatching = msg;
    LRESULT result = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    t_dispatching = outer;
    return result;
}

const MSG* winhost::user::test::DispatchingMessage() { return t_dispatching; }

extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

extern "C" LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(CurrentQueue()->lastTime); }
extern "C" DWORD WINAPI GetMessagePos(void) {
    auto q = CurrentQueue();
    return MAKELONG(static_cast<WORD>(q->lastPos.x), static_cast<WORD>(q->lastPos.y));
}

extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
    static std::mutex m;
    static std::vector<std::u16string> names;
    if (!name || !*name) return 0;
    std::lock_guard lock(m);
    for (size_t i = 0; i < names.size(); ++i)
        if (winhost::EqualsNoCase(names[i], name)) return static_cast<UINT>(0xC000 + i);
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    // Bit 25 of lParam marks a key whose character the display delivers itself as text input.
    if (msg->lParam & (1 << 25)) return FALSE;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    WCHAR ch = 0;
    if (LOWORD(vk) == VK_PACKET)
        ch = static_cast<WCHAR>(HIWORD(vk));  // a character typed as such, not a key of the keyboard
    else if (vk >= 'A' && vk <= 'Z' && GetKeyState(VK_CONTROL) < 0)
        ch = static_cast<WCHAR>(vk - 'A' + 1);  // Ctrl+A is 0x01, ... Ctrl+Z is 0x1A
    else if (vk >= 'A' && vk <= 'Z')
        ch = static_cast<WCHAR>(shift ? vk : vk + 32);
    else if (vk >= '0' && vk <= '9')
        ch = static_cast<WCHAR>(vk);
    else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || vk == VK_BACK)
        ch = static_cast<WCHAR>(vk);
    if (!ch) return FALSE;
    auto w = FindWindowRecord(msg->hwnd);
    if (!w) return FALSE;
    std::lock_guard lock(w->queue->m);
    w->queue->posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}
