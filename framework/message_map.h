// Message maps: a window's behaviour written as a table. BEGIN_MSG_MAP opens the class's
// ProcessWindowMessage; each entry tests the message and calls a member handler, which may clear
// bHandled to let the message go on down the table (and to default processing when nothing
// takes it). A map returns TRUE when an entry handled the message, with its result in lResult.
//
// Handler forms:
//   MESSAGE_HANDLER:  LRESULT OnX(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
//   COMMAND_*:        LRESULT OnX(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled)
//   NOTIFY_*:         LRESULT OnX(int idCtrl, LPNMHDR pnmh, BOOL& bHandled)
#pragma once

#include "win32.h"

namespace fw {

// What a window object dispatches through; alternate maps are numbered by dwMsgMapID.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;
};

}  // namespace fw

// The handled flag is a local of each call: a handler that sends a message to its own window
// re-enters the map with a flag of its own, and its caller's flag is as it left it afterwards.
#define BEGIN_MSG_MAP(theClass)                                                                          \
public:                                                                                                  \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,     \
                              DWORD dwMsgMapID = 0) {                                                    \
        BOOL bHandled = TRUE;                                                                            \
        (void)hWnd;                                                                                      \
        (void)uMsg;                                                                                      \
        (void)wParam;                                                                                    \
        (void)lParam;                                                                                    \
        (void)lResult;                                                                                   \
        (void)bHandled;                                                                                  \
        switch (dwMsgMapID) {                                                                            \
        case 0:

#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                              \
    if (uMsg == (msg)) {                                        \
        bHandled = TRUE;                                        \
        lResult = func(uMsg, wParam, lParam, bHandled);         \
        if (bHandled) return TRUE;                              \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)          \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {              \
        bHandled = TRUE;                                        \
        lResult = func(uMsg, wParam, lParam, bHandled);         \
        if (bHandled) return TRUE;                              \
    }

#define FW_COMMAND_CALL(func)                                                                        \
    {                                                                                                \
        bHandled = TRUE;                                                                             \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);   \
        if (bHandled) return TRUE;                                                                   \
    }

#define COMMAND_HANDLER(id, code, func) \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code)) FW_COMMAND_CALL(func)

#define COMMAND_ID_HANDLER(id, func) \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) FW_COMMAND_CALL(func)

#define COMMAND_CODE_HANDLER(code, func) \
    if (uMsg == WM_COMMAND && HIWORD(wParam) == (code)) FW_COMMAND_CALL(func)

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func) \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) FW_COMMAND_CALL(func)

#define NOTIFY_HANDLER(id, cd, func)                                                                      \
    if (uMsg == WM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->idFrom == static_cast<UINT_PTR>(id) &&    \
        reinterpret_cast<LPNMHDR>(lParam)->code == static_cast<UINT>(cd)) {                               \
        bHandled = TRUE;                                                                                  \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);            \
        if (bHandled) return TRUE;                                                                        \
    }

// Hands the message to another class's map (a base or mix-in) ...
#define CHAIN_MSG_MAP(theChainClass)                                                         \
    {                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                     \
    {                                                                                                  \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

// ... or to a member object's map.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                      \
    {                                                                                             \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }
