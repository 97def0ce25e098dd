// Window and thread timers. A period under USER_TIMER_MINIMUM is raised to it, as Windows does, so
// animations that ask for 1 ms run at the pace people see on Windows. WM_TIMER is made only when
// nothing else waits, and a late timer fires once, never in bursts.
#include <algorithm>
#include <atomic>
#include <chrono>
#include "user_internal.h"
#include "winhost/user_test.h"

namespace winhost::user {
namespace {

std::atomic<bool> g_fakeClock{false};
std::atomic<ULONGLONG> g_fakeNow{0};
std::atomic<UINT_PTR> g_nextThreadTimer{1};

UINT EffectivePeriod(UINT elapse) {
    if (elapse < USER_TIMER_MINIMUM) return USER_TIMER_MINIMUM;
    if (elapse > USER_TIMER_MAXIMUM) return USER_TIMER_MAXIMUM;
    return elapse;
}

}  // namespace

ULONGLONG Now() {
    if (g_fakeClock) return g_fakeNow;
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ULONGLONG NextTimerDue(Queue& q) {
    ULONGLONG due = ~0ULL;
    for (auto& t : q.timers) due = std::min(due, t.due);
    return g_fakeClock && due != ~0ULL && due > g_fakeNow ? ~0ULL : due;
}

bool TakeDueTimer(Queue& q, HWND filter, MSG& msg) {
    ULONGLONG now = Now();
    Timer* best = nullptr;
    for (auto& t : q.timers)
        if (t.due <= now && (!filter || t.hwnd == filter) && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now), {}};
    // The next tick keeps the period's rhythm; a timer that fell behind starts a new rhythm from now.
    best->due += best->period;
    if (best->due <= now) best->due = now + best->period;
    return true;
}

void RemoveWindowTimers(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    if (!w) return;
    std::lock_guard lock(w->queue->m);
    auto& list = w->queue->timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), list.end());
}

}  // namespace winhost::user

using namespace winhost::user;

extern "C" UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<Queue> q;
    if (hwnd) {
        auto w = FindWindowRecord(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    UINT period = EffectivePeriod(elapse);
    std::lock_guard lock(q->m);
    if (!hwnd) {
        // A thread timer gets a fresh id unless it replaces an existing one.
        bool exists = id && std::any_of(q->timers.begin(), q->timers.end(),
                                        [&](const Timer& t) { return !t.hwnd && t.id == id; });
        if (!exists) id = g_nextThreadTimer++;
    }
    ULONGLONG due = Now() + period;
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.proc = proc;
            t.due = due;
            q->Wake();
            return hwnd ? 1 : id;
        }
    q->timers.push_back(Timer{hwnd, id, period, proc, due});
    q->Wake();
    return hwnd ? (id ? id : 1) : id;
}

extern "C" BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<Queue> q;
    if (hwnd) {
        auto w = FindWindowRecord(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    std::lock_guard lock(q->m);
    auto& list = q->timers;
    auto it = std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == list.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    list.erase(it);
    // A WM_TIMER already taken into the posted list would be stale; timers are never posted, so none is.
    return TRUE;
}

namespace winhost::user::test {

void UseFakeClock(bool on) {
    if (on && !g_fakeClock) g_fakeNow = Now();
    g_fakeClock = on;
    WakeAllQueues();
}

void AdvanceClock(DWORD milliseconds) {
    g_fakeNow += milliseconds;
    WakeAllQueues();
}

UINT TimerPeriod(HWND hwnd, UINT_PTR id) {
    auto w = FindWindowRecord(hwnd);
    auto q = w ? w->queue : CurrentQueue();
    std::lock_guard lock(q->m);
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) return t.period;
    return 0;
}

}  // namespace winhost::user::test
