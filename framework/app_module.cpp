#include "app_module.h"

namespace fw {

CAppModule g_module;

HRESULT CAppModule::Init(HINSTANCE instance) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_hInst = instance ? instance : ::GetModuleHandleW(nullptr);
    return S_OK;
}

void CAppModule::Term() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_loops.clear();
    m_hInst = nullptr;
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
    if (!loop) return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    return m_loops.emplace(::GetCurrentThreadId(), loop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_loops.erase(::GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const {
    std::lock_guard<std::mutex> hold(m_lock);
    auto at = m_loops.find(threadId);
    return at == m_loops.end() ? nullptr : at->second;
}

}  // namespace fw
