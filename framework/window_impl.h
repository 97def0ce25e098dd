// CWindowImpl: a C++ object that is a window. The class's message map handles its messages; what
// the map leaves goes to the window class's default procedure (DefWindowProcW, or the system
// class's procedure for a superclass such as one over CStaticT).
#pragma once

#include "message_map.h"
#include "win_traits.h"
#include "window.h"
#include "window_class.h"
#include "window_thunk.h"

namespace fw {

// What window and dialog objects share: the handle (from TBase), the map, the message being
// handled. Virtual operations in order: the message map, the destructor, then the window
// procedure's getter and the final-message hook of the derived bases.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    const MSG* m_pCurrentMsg = nullptr;

    virtual ~CWindowImplRoot() {
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) detail::OrphanWindow(this->m_hWnd);
    }

    // Whether the message being handled came through this object's own procedure.
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

protected:
    // Nesting of the procedure: a window destroyed by one of its own handlers gets its final
    // message only when the outermost call returns, so that hook may delete the object.
    int m_nDispatchDepth = 0;
    bool m_bFinalPending = false;
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    virtual void OnFinalMessage(HWND /*window*/) {}

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    // The default processing of the message now being handled.
    LRESULT DefWindowProc() {
        const MSG* msg = this->m_pCurrentMsg;
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        void* bound = detail::ObjectOfWindow(hWnd);
        if (detail::IsOrphanMark(bound)) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        auto* self = static_cast<CWindowImplBaseT*>(bound);
        if (!self) {
            self = static_cast<CWindowImplBaseT*>(detail::TakeCreatingObject());
            if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
            self->m_hWnd = hWnd;
            detail::BindObject(hWnd, self);
        }
        MSG msg{};
        msg.hwnd = hWnd;
        msg.message = uMsg;
        msg.wParam = wParam;
        msg.lParam = lParam;
        const MSG* saved = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        ++self->m_nDispatchDepth;
        WNDPROC super = self->m_pfnSuperWindowProc;
        LRESULT lResult = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
        self->m_pCurrentMsg = saved;
        if (!handled) lResult = ::CallWindowProcW(super, hWnd, uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) {
            detail::UnbindObject(hWnd);
            self->m_hWnd = nullptr;
            self->m_bFinalPending = true;
        }
        if (--self->m_nDispatchDepth == 0 && self->m_bFinalPending) {
            self->m_bFinalPending = false;
            self->OnFinalMessage(hWnd);  // may delete the object: nothing of it is touched after
        }
        return lResult;
    }

protected:
    HWND CreateImpl(HWND parent, const RECT& rect, LPCWSTR name, DWORD style, DWORD exStyle, UINT_PTR idOrMenu,
                    LPCWSTR className, LPVOID param) {
        detail::SetCreatingObject(this);
        HWND window = ::CreateWindowExW(exStyle, className, name, style, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(idOrMenu),
                                        detail::ModuleInstance(), param);
        detail::SetCreatingObject(nullptr);
        return window;
    }
};

// T declares its map with BEGIN_MSG_MAP(T). Its window class is a superclass of TBase's system
// class when TBase names one (CStaticT), otherwise a class of its own; DECLARE_WND_CLASS and
// DECLARE_WND_SUPERCLASS in T choose the name.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    static CWndClassInfo& GetWndClassInfo() {
        static CWndClassInfo info(nullptr, TBase::GetWndClassName(), CWindowImplBaseT<TBase, TWinTraits>::WindowProc);
        return info;
    }

    // The rectangle is in the parent's client coordinates (a child) or the screen's. Style 0 takes
    // the traits' default style. For a child, idOrMenu is its control id.
    HWND Create(HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT_PTR idOrMenu = 0, LPVOID param = nullptr) {
        CWndClassInfo& info = T::GetWndClassInfo();
        if (!info.Register(&this->m_pfnSuperWindowProc)) return nullptr;
        return this->CreateImpl(parent, rect, name, TWinTraits::GetWndStyle(style), TWinTraits::GetWndExStyle(exStyle),
                                idOrMenu, info.ClassName(), param);
    }
};

}  // namespace fw

#define DECLARE_WND_CLASS(className)                                                               \
    static ::fw::CWndClassInfo& GetWndClassInfo() {                                                \
        static ::fw::CWndClassInfo info(className, nullptr, WindowProc);                           \
        return info;                                                                               \
    }

#define DECLARE_WND_SUPERCLASS(className, origClassName)                                           \
    static ::fw::CWndClassInfo& GetWndClassInfo() {                                                \
        static ::fw::CWndClassInfo info(className, origClassName, WindowProc);                     \
        return info;                                                                               \
    }
