// COM basics: each thread's apartment (count of initialisations and its threading model) and the
// task allocator. Classes are created by the library that implements them (see shell_link.cpp).
#include <cstdlib>
#include "shell_internal.h"

extern "C" const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IPersist = {0x0000010c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IPersistFile = {0x0000010b, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace winhost {
// The shell link class factory (shell_link.cpp).
HRESULT CreateShellLink(REFIID iid, void** object);

namespace {
thread_local int initCount = 0;
thread_local bool multithreaded = false;
}  // namespace

bool ComInitializedOnThisThread() { return initCount > 0; }

}  // namespace winhost

using namespace winhost;

STDAPI CoInitializeEx(LPVOID, DWORD flags) {
    bool mta = !(flags & COINIT_APARTMENTTHREADED);
    if (initCount > 0) {
        if (mta != multithreaded) return RPC_E_CHANGED_MODE;
        ++initCount;
        return S_FALSE;
    }
    multithreaded = mta;
    initCount = 1;
    return S_OK;
}

STDAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

STDAPI_(void) CoUninitialize(void) {
    if (initCount > 0) --initCount;
}

STDAPI CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (initCount == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The shell link is an in-process server only.
    if (IsEqualCLSID(classId, CLSID_ShellLink) && (context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return CreateShellLink(iid, object);
    return REGDB_E_CLASSNOTREG;
}

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID block, SIZE_T size) { return std::realloc(block, size ? size : 1); }

STDAPI_(void) CoTaskMemFree(LPVOID block) { std::free(block); }
