// CUpdateUI: state of UI elements (enabled, checked, text) kept by the window that owns them and
// pushed to them when the owner asks, typically from its idle handler. T declares which elements
// take part with BEGIN_UPDATE_UI_MAP / UPDATE_ELEMENT / END_UPDATE_UI_MAP; only child windows of
// registered containers are supported.
#pragma once

#include <string>
#include <vector>
#include "win32.h"
#include "wide_string.h"

namespace fw {

enum : WORD {
    UPDUI_MENUPOPUP = 0x0001,
    UPDUI_MENUBAR = 0x0002,
    UPDUI_CHILDWINDOW = 0x0004,
    UPDUI_TOOLBAR = 0x0008,
    UPDUI_STATUSBAR = 0x0010,
};

struct CUpdateUIEntry {
    WORD m_nID;
    WORD m_wType;
};

// BM_SETCHECK: a check state goes to a child as a button takes it.
constexpr UINT kButtonSetCheck = 0x00F1;

template <class T>
class CUpdateUI {
public:
    CUpdateUI() {
        for (const CUpdateUIEntry* e = T::GetUpdateUIMap(); e->m_nID != 0; ++e)
            {
            State state;
            state.id = e->m_nID;
            state.type = e->m_wType;
            m_aState.push_back(state);
        }
    }

    BOOL UIAddChildWindowContainer(HWND container) {
        if (!container) return FALSE;
        for (HWND known : m_aContainers)
            if (known == container) return FALSE;
        m_aContainers.push_back(container);
        return TRUE;
    }

    BOOL UIEnable(int id, BOOL enable) { return Change(id, [&](State& s) { s.disabled = !enable; }); }
    BOOL UISetCheck(int id, int check) { return Change(id, [&](State& s) { s.check = check; }); }
    BOOL UISetText(int id, LPCWSTR text) {
        return Change(id, [&](State& s) {
            s.hasText = true;
            s.text = text ? text : TEXT("");
        });
    }

    // Pushes changed states to the child windows of every container.
    BOOL UIUpdateChildWindows() {
        for (State& s : m_aState) {
            if (!(s.type & UPDUI_CHILDWINDOW) || !s.dirty) continue;
            for (HWND container : m_aContainers) {
                HWND child = ::GetDlgItem(container, s.id);
                if (!child) continue;
                ::EnableWindow(child, !s.disabled);
                if (s.check >= 0) ::SendMessageW(child, kButtonSetCheck, static_cast<WPARAM>(s.check), 0);
                if (s.hasText) ::SetWindowTextW(child, s.text.c_str());
            }
            s.dirty = false;
        }
        return TRUE;
    }

private:
    struct State {
        WORD id = 0;
        WORD type = 0;
        bool dirty = false;
        bool disabled = false;
        int check = -1;  // -1: never set, left alone
        bool hasText = false;
        WideString text;
    };

    template <class F>
    BOOL Change(int id, F change) {
        for (State& s : m_aState) {
            if (s.id != id) continue;
            change(s);
            s.dirty = true;
            return TRUE;
        }
        return FALSE;
    }

    std::vector<State> m_aState;
    std::vector<HWND> m_aContainers;
};

}  // namespace fw

#define BEGIN_UPDATE_UI_MAP(thisClass)                                \
    static const ::fw::CUpdateUIEntry* GetUpdateUIMap() {            \
        static const ::fw::CUpdateUIEntry theMap[] = {
#define UPDATE_ELEMENT(nID, wType) {static_cast<WORD>(nID), static_cast<WORD>(wType)},
#define END_UPDATE_UI_MAP() \
    {0, 0}                  \
    }                       \
    ;                       \
    return theMap;          \
    }
