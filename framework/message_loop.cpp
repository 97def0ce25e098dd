#include "message_loop.h"
#include <algorithm>

namespace fw {

namespace {

// The system's timer tick for carets and the like; it comes often and means no work done.
constexpr UINT kSystemTimerMessage = 0x0118;

template <class P>
BOOL AddOnce(std::vector<P*>& list, P* item) {
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return FALSE;
    list.push_back(item);
    return TRUE;
}

template <class P>
BOOL RemoveOne(std::vector<P*>& list, P* item) {
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) return FALSE;
    list.erase(at);
    return TRUE;
}

}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) { return AddOnce(m_aMsgFilter, filter); }
BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { return RemoveOne(m_aMsgFilter, filter); }
BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler) { return AddOnce(m_aIdleHandler, handler); }
BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { return RemoveOne(m_aIdleHandler, handler); }

int CMessageLoop::Run() {
    bool doIdle = true;
    int idleCount = 0;
    for (;;) {
        while (doIdle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) doIdle = false;
        }
        BOOL got = ::GetMessageW(&m_msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;
        if (!PreTranslateMessage(&m_msg)) {
            ::TranslateMessage(&m_msg);
            ::DispatchMessageW(&m_msg);
        }
        if (IsIdleMessage(&m_msg)) {
            doIdle = true;
            idleCount = 0;
        }
    }
    return static_cast<int>(m_msg.wParam);
}

BOOL CMessageLoop::PreTranslateMessage(MSG* pMsg) {
    // A filter may remove itself (or another) while it runs: walk a copy.
    std::vector<CMessageFilter*> filters(m_aMsgFilter.rbegin(), m_aMsgFilter.rend());
    for (CMessageFilter* filter : filters) {
        if (std::find(m_aMsgFilter.begin(), m_aMsgFilter.end(), filter) == m_aMsgFilter.end()) continue;
        if (filter->PreTranslateMessage(pMsg)) return TRUE;
    }
    return FALSE;
}

BOOL CMessageLoop::OnIdle(int /*idleCount*/) {
    std::vector<CIdleHandler*> handlers(m_aIdleHandler);
    BOOL more = FALSE;
    for (CIdleHandler* handler : handlers) {
        if (std::find(m_aIdleHandler.begin(), m_aIdleHandler.end(), handler) == m_aIdleHandler.end()) continue;
        if (handler->OnIdle()) more = TRUE;
    }
    return more;
}

BOOL CMessageLoop::IsIdleMessage(const MSG* pMsg) {
    switch (pMsg->message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case kSystemTimerMessage:
        return FALSE;
    default:
        return TRUE;
    }
}

}  // namespace fw
