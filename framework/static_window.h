// CStaticT: a window base naming the system "STATIC" class, so that a CWindowImpl over it is
// registered as a superclass of the static control.
#pragma once

#include "window.h"

namespace fw {

template <class TBase = CWindow>
class CStaticT : public TBase {
public:
    CStaticT(HWND window = nullptr) : TBase(window) {}
    static LPCWSTR GetWndClassName() { return TEXT("STATIC"); }
};

using CStatic = CStaticT<CWindow>;

}  // namespace fw
