// The window class a CWindowImpl registers on its first creation: a class of its own, or a
// superclass of a system class (a copy of that class's registration with its own name, instance
// and window procedure; messages the window leaves unhandled go to the system class's procedure).
#pragma once

#include "win32.h"

namespace fw {

class CWndClassInfo {
public:
    // `name` null: a name is made up. `superOf` null: an own class, else the system class taken over.
    CWndClassInfo(LPCWSTR name, LPCWSTR superOf, WNDPROC windowProc)
        : m_lpszName(name), m_lpszOrigName(superOf), m_pWndProc(windowProc) {}
    CWndClassInfo(const CWndClassInfo&) = delete;
    CWndClassInfo& operator=(const CWndClassInfo&) = delete;

    // Registers the class once per process (any thread). Sets `superProc` to the procedure that
    // unhandled messages go to. Returns 0 when the class cannot be registered.
    ATOM Register(WNDPROC* superProc);
    LPCWSTR ClassName() const { return m_lpszName ? m_lpszName : m_szAutoName; }

private:
    LPCWSTR m_lpszName;
    LPCWSTR m_lpszOrigName;
    WNDPROC m_pWndProc;
    WNDPROC m_pfnSuperWindowProc = nullptr;
    ATOM m_atom = 0;
    WCHAR m_szAutoName[32] = {};
};

}  // namespace fw
