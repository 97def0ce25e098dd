// The application module: the program's instance and one message loop per thread, so that a
// window finds the loop of the thread it runs on (to register its filters and idle handlers).
#pragma once

#include <map>
#include <mutex>
#include "message_loop.h"

namespace fw {

class CAppModule {
public:
    // Init before the first window; Term after the last loop has ended.
    HRESULT Init(HINSTANCE instance);
    void Term();

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInst; }

    // One loop per thread: FALSE when the calling thread already has one (or `loop` is null).
    BOOL AddMessageLoop(CMessageLoop* loop);
    // FALSE when the calling thread has none.
    BOOL RemoveMessageLoop();
    // The loop of a thread (the calling one by default), or null.
    CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

private:
    HINSTANCE m_hInst = nullptr;
    mutable std::mutex m_lock;
    std::map<DWORD, CMessageLoop*> m_loops;
};

// The program's one module.
extern CAppModule g_module;

}  // namespace fw
