// How an API of the layer fails: the calling thread's last error set to `code`, the API's failure
// value handed back. One helper for every library of the layer.
#pragma once

#include "winhost/kernel.h"

namespace winhost {

template <typename R>
R Fail(DWORD code, R result) {
    SetLastError(code);
    return result;
}

inline BOOL Fail(DWORD code) { return Fail(code, FALSE); }

}  // namespace winhost
