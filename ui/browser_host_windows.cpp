// ATL's control host on Windows. atl.dll ships with the system; it is loaded when the license page
// is created, so a build without a page never loads it.
#include "browser_host.h"

namespace {

template <typename Function>
Function AtlFunction(const char* name) {
    static HMODULE atl = ::LoadLibraryW(TEXT("atl.dll"));
    return atl ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(atl, name))) : nullptr;
}

}  // namespace

BOOL AtlAxWinInit() {
    auto init = AtlFunction<BOOL(WINAPI*)()>("AtlAxWinInit");
    return init ? init() : FALSE;
}

HRESULT AtlAxGetControl(HWND host, IUnknown** control) {
    auto get = AtlFunction<HRESULT(WINAPI*)(HWND, IUnknown**)>("AtlAxGetControl");
    if (!get) return E_FAIL;
    return get(host, control);
}
