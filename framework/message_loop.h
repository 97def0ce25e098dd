// The message loop of a thread, with message filters that see each message before it is
// translated and dispatched, and idle handlers called while the queue is empty.
#pragma once

#include <vector>
#include "win32.h"

namespace fw {

class CMessageFilter {
public:
    // TRUE: the message is taken and neither translated nor dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
};

class CIdleHandler {
public:
    // TRUE asks for another call while the queue stays empty; FALSE waits for the next message.
    virtual BOOL OnIdle() = 0;
};

class CMessageLoop {
public:
    virtual ~CMessageLoop() = default;

    BOOL AddMessageFilter(CMessageFilter* filter);
    BOOL RemoveMessageFilter(CMessageFilter* filter);
    BOOL AddIdleHandler(CIdleHandler* handler);
    BOOL RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT and returns its wParam. While no message waits, the idle handlers run;
    // a failed fetch (-1) is skipped; after each message other than a paint, a mouse move or the
    // system timer message idle processing starts again.
    int Run();

    // The filters, newest first; TRUE when one of them took the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One round of the idle handlers; TRUE when one of them wants another round.
    virtual BOOL OnIdle(int idleCount);
    // Whether a message resumes idle processing after it.
    static BOOL IsIdleMessage(const MSG* pMsg);

    MSG m_msg{};

private:
    std::vector<CMessageFilter*> m_aMsgFilter;
    std::vector<CIdleHandler*> m_aIdleHandler;
};

}  // namespace fw
