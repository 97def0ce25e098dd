// CDialogImpl: a C++ object that is a dialog made from the template T::IDD, run modal (DoModal,
// ended by EndDialog) or modeless (Create, ended by DestroyWindow). The map's results are handed
// back the way a dialog procedure must: most through DWLP_MSGRESULT with TRUE returned, the few
// messages whose answer is the procedure's own return value directly.
#pragma once

#include "message_map.h"
#include "window.h"
#include "window_impl.h"

namespace fw {

namespace detail {
// Owner-drawn list messages a dialog answers through its return value (WM_COMPAREITEM,
// WM_VKEYTOITEM, WM_CHARTOITEM); the installer uses none, their numbers are enough here.
constexpr UINT kCompareItem = 0x0039;
constexpr UINT kVKeyToItem = 0x002E;
constexpr UINT kCharToItem = 0x002F;
}  // namespace detail

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND /*window*/) {}

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        void* bound = detail::ObjectOfWindow(hWnd);
        if (detail::IsOrphanMark(bound)) return FALSE;
        auto* self = static_cast<CDialogImplBaseT*>(bound);
        if (!self) {
            self = static_cast<CDialogImplBaseT*>(detail::TakeCreatingObject());
            if (!self) return FALSE;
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
        LRESULT lResult = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
        self->m_pCurrentMsg = saved;
        INT_PTR answer = FALSE;
        if (handled) {
            switch (uMsg) {
            case WM_INITDIALOG:
            case detail::kCompareItem:
            case detail::kVKeyToItem:
            case detail::kCharToItem:
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                answer = static_cast<INT_PTR>(lResult);
                break;
            default:
                if (uMsg != WM_NCDESTROY) ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
                answer = TRUE;
                break;
            }
        }
        if (uMsg == WM_NCDESTROY) {
            detail::UnbindObject(hWnd);
            self->m_hWnd = nullptr;
            self->m_bFinalPending = true;
        }
        if (--self->m_nDispatchDepth == 0 && self->m_bFinalPending) {
            self->m_bFinalPending = false;
            self->OnFinalMessage(hWnd);  // may delete the object
        }
        return answer;
    }
};

// T declares `enum { IDD = <template id> };` and its map.
template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0) {
        detail::SetCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
        INT_PTR result = ::DialogBoxParamW(detail::ModuleInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                           CDialogImplBaseT<TBase>::DialogProc, initParam);
        detail::SetCreatingObject(nullptr);
        return result;
    }
    BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }

    HWND Create(HWND parent, LPARAM initParam = 0) {
        detail::SetCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
        HWND window = ::CreateDialogParamW(detail::ModuleInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                           CDialogImplBaseT<TBase>::DialogProc, initParam);
        detail::SetCreatingObject(nullptr);
        return window;
    }
};

}  // namespace fw
