#include "window_class.h"
#include <mutex>
#include "window_thunk.h"

namespace fw {

namespace {

std::mutex registrationLock;

// "FW:" and the info object's address in hex: unique in the process.
void MakeClassName(const void* key, WCHAR (&name)[32]) {
    static const char digits[] = "0123456789abcdef";
    int at = 0;
    for (char c : {'F', 'W', ':'}) name[at++] = static_cast<WCHAR>(c);
    auto value = reinterpret_cast<ULONG_PTR>(key);
    for (int shift = static_cast<int>(sizeof(value) * 8) - 4; shift >= 0; shift -= 4)
        name[at++] = static_cast<WCHAR>(digits[(value >> shift) & 0xF]);
    name[at] = 0;
}

}  // namespace

ATOM CWndClassInfo::Register(WNDPROC* superProc) {
    std::lock_guard<std::mutex> hold(registrationLock);
    if (m_atom == 0) {
        if (!m_lpszName) MakeClassName(this, m_szAutoName);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        if (m_lpszOrigName) {
            if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &wc)) return 0;
            m_pfnSuperWindowProc = wc.lpfnWndProc;
        } else {
            wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
            m_pfnSuperWindowProc = ::DefWindowProcW;
        }
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = m_pWndProc;
        wc.hInstance = detail::ModuleInstance();
        wc.lpszClassName = ClassName();
        m_atom = ::RegisterClassExW(&wc);
        if (m_atom == 0) return 0;
    }
    *superProc = m_pfnSuperWindowProc;
    return m_atom;
}

}  // namespace fw
