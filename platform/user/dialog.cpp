// Dialogs: templates in the DIALOG and DIALOGEX binary forms, the dialog class and its default
// procedure, modeless and modal dialogs (the owner disabled while a modal one runs), and the
// keyboard handling of IsDialogMessageW (Enter, Escape, Tab).
#include <algorithm>
#include <cstring>
#include "user_internal.h"

using namespace winhost::user;

namespace {

struct DialogData : ControlData {
    HWND focus = nullptr;
    WORD defId = IDOK;
    HFONT font = nullptr;
};

DialogData* DataOf(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<DialogData*>(w->control.get()) : nullptr;
}

// Dialog units to pixels with the base units of the usual 9-point dialog font.
constexpr int kBaseX = 6, kBaseY = 13;
int UnitsX(int v) { return v * kBaseX / 4; }
int UnitsY(int v) { return v * kBaseY / 8; }

class Reader {
public:
    Reader(const BYTE* p) : start_(p), p_(p) {}
    WORD Word() {
        WORD v;
        std::memcpy(&v, p_, 2);
        p_ += 2;
        return v;
    }
    DWORD Dword() {
        DWORD v;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return *p_++; }
    std::u16string Text() {
        std::u16string s;
        for (WORD c; (c = Word()) != 0;) s.push_back(static_cast<char16_t>(c));
        return s;
    }
    // A name or, after 0xFFFF, an ordinal.
    std::u16string NameOrOrdinal(WORD& ordinal) {
        ordinal = 0;
        WORD first;
        std::memcpy(&first, p_, 2);
        if (first == 0xFFFF) {
            p_ += 2;
            ordinal = Word();
            return {};
        }
        return Text();
    }
    void Align4() {
        while ((p_ - start_) % 4) ++p_;
    }
    void Skip(size_t n) { p_ += n; }

private:
    const BYTE* start_;
    const BYTE* p_;
};

std::u16string ControlClass(WORD atom, const std::u16string& name) {
    switch (atom) {
        case 0x80: return u"Button";
        case 0x81: return u"Edit";
        case 0x82: return u"Static";
        case 0x83: return u"ListBox";
        case 0x84: return u"ScrollBar";
        case 0x85: return u"ComboBox";
    }
    return name;
}

HWND CreateFromTemplate(HINSTANCE instance, const BYTE* data, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Reader r(data);
    WORD w0, w1;
    std::memcpy(&w0, data, 2);
    std::memcpy(&w1, data + 2, 2);
    bool ex = w0 == 1 && w1 == 0xFFFF;
    DWORD style, exStyle;
    if (ex) {
        r.Skip(4);
        r.Dword();  // help id
        exStyle = r.Dword();
        style = r.Dword();
    } else {
        style = r.Dword();
        exStyle = r.Dword();
    }
    WORD count = r.Word();
    int x = r.Short(), y = r.Short(), cx = r.Short(), cy = r.Short();
    WORD ord;
    r.NameOrOrdinal(ord);  // menu: dialogs of the layer have none
    std::u16string cls = r.NameOrOrdinal(ord);
    std::u16string title = r.Text();
    HFONT font = nullptr;
    if (style & DS_SETFONT) {
        int points = r.Word();
        int weight = FW_NORMAL;
        BYTE italic = 0, charset = DEFAULT_CHARSET;
        if (ex) {
            weight = r.Word();
            italic = r.Byte();
            charset = r.Byte();
        }
        std::u16string face = r.Text();
        font = CreateFontW(-(points * 96 + 36) / 72, 0, 0, 0, weight, italic, 0, 0, charset, 0, 0, 0, 0,
                           face.c_str());
    }
    std::u16string className = cls.empty() ? std::u16string(u"#32770") : cls;
    DWORD createStyle = style & ~WS_VISIBLE;
    HWND owner = parent;
    HWND dlg = CreateWindowExW(exStyle, className.c_str(), title.c_str(), createStyle, UnitsX(x), UnitsY(y),
                               UnitsX(cx), UnitsY(cy), owner, nullptr, instance, nullptr);
    if (!dlg) return nullptr;
    auto w = FindWindowRecord(dlg);
    w->dialog = true;
    auto data2 = std::make_unique<DialogData>();
    data2->font = font;
    w->control = std::move(data2);
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    for (WORD i = 0; i < count; ++i) {
        r.Align4();
        DWORD cstyle, cex, id;
        if (ex) {
            r.Dword();
            cex = r.Dword();
            cstyle = r.Dword();
        } else {
            cstyle = r.Dword();
            cex = r.Dword();
        }
        int ix = r.Short(), iy = r.Short(), icx = r.Short(), icy = r.Short();
        id = ex ? r.Dword() : r.Word();
        WORD atom;
        std::u16string cname = r.NameOrOrdinal(atom);
        cname = ControlClass(atom, cname);
        WORD titleOrd;
        std::u16string ctext = r.NameOrOrdinal(titleOrd);
        WORD extra = r.Word();
        r.Skip(extra);
        HWND c = CreateWindowExW(cex, cname.c_str(), ctext.c_str(), cstyle | WS_CHILD, UnitsX(ix), UnitsY(iy),
                                 UnitsX(icx), UnitsY(icy), dlg, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)),
                                 instance, nullptr);
        if (c && font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(dlg))
        SetFocus(first);
    if (IsWindow(dlg) && (style & WS_VISIBLE) && !modal) ShowWindow(dlg, SW_SHOWNORMAL);
    return IsWindow(dlg) ? dlg : nullptr;
}

const BYTE* TemplateResource(HINSTANCE instance, LPCWSTR name) {
    HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, name, RT_DIALOG);
    if (!res) return nullptr;
    return static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
}

bool ReturnsValueDirectly(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
            return true;
    }
    return false;
}

}  // namespace

namespace winhost::user {
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, message, wParam, lParam);
}
}  // namespace winhost::user

extern "C" LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    if (proc) {
        INT_PTR r = proc(hwnd, message, wParam, lParam);
        if (r) return ReturnsValueDirectly(message) ? r : GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
    }
    if (!IsWindow(hwnd)) return 0;
    switch (message) {
        case WM_CLOSE:
            // A close request is the Cancel button's command.
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
            return 0;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
            if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, brush);
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                auto d = DataOf(hwnd);
                HWND f = d && d->focus && IsChild(hwnd, d->focus) ? d->focus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
                SetFocus(f ? f : hwnd);
            } else if (auto d = DataOf(hwnd)) {
                HWND f = GetFocus();
                if (f && IsChild(hwnd, f)) d->focus = f;
            }
            return 0;
        case WM_SETFOCUS: {
            auto d = DataOf(hwnd);
            if (d && d->focus && IsChild(hwnd, d->focus)) SetFocus(d->focus);
            return 0;
        }
        case DM_GETDEFID: {
            auto d = DataOf(hwnd);
            return d ? MAKELONG(d->defId, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (auto d = DataOf(hwnd)) d->defId = static_cast<WORD>(wParam);
            return TRUE;
        case WM_NCDESTROY:
            if (auto d = DataOf(hwnd))
                if (d->font) DeleteObject(d->font), d->font = nullptr;
            return 0;
        case WM_GETFONT: {
            auto d = DataOf(hwnd);
            return reinterpret_cast<LRESULT>(d ? d->font : nullptr);
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

extern "C" HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc,
                                                  LPARAM param) {
    return CreateFromTemplate(instance, reinterpret_cast<const BYTE*>(t), parent, proc, param, false);
}

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const BYTE* t = TemplateResource(instance, name);
    if (!t) return nullptr;
    return CreateFromTemplate(instance, t, parent, proc, param, false);
}

extern "C" INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc,
                                                  LPARAM param) {
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dlg = CreateFromTemplate(instance, reinterpret_cast<const BYTE*>(t), owner, proc, param, true);
    if (!dlg) return -1;
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    auto w = FindWindowRecord(dlg);
    if (!w->dialogEnded && !IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    MSG m;
    while (IsWindow(dlg) && !w->dialogEnded) {
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    INT_PTR result = w->dialogEnded ? w->dialogResult : -1;
    // The owner takes activation back before the dialog goes.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const BYTE* t = TemplateResource(instance, name);
    if (!t) return -1;
    return DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(t), parent, proc, param);
}

extern "C" BOOL WINAPI EndDialog(HWND dlg, INT_PTR result) {
    auto w = FindWindowRecord(dlg);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialogEnded = true;
    w->dialogResult = result;
    // The dialog disappears at once; its modal loop ends at its next message.
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(dlg, SW_HIDE);
    PostMessageW(dlg, WM_NULL, 0, 0);
    return TRUE;
}

extern "C" HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
    auto w = FindWindowRecord(dlg);
    if (!w) return nullptr;
    std::vector<HWND> stops;
    {
        std::lock_guard lock(TreeLock());
        for (HWND c : w->children) {
            auto cw = FindWindowRecord(c);
            if (cw && (cw->style & WS_TABSTOP) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
                stops.push_back(c);
        }
    }
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    size_t i = static_cast<size_t>(it - stops.begin());
    return stops[previous ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size()];
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
    return GetNextDlgTabItem(dlg, control, previous);
}

extern "C" BOOL WINAPI MapDialogRect(HWND, LPRECT r) {
    if (!r) return FALSE;
    *r = RECT{UnitsX(r->left), UnitsY(r->top), UnitsX(r->right), UnitsY(r->bottom)};
    return TRUE;
}

extern "C" LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(kBaseX, kBaseY); }

extern "C" BOOL WINAPI IsDialogMessageW(HWND dlg, LPMSG msg) {
    if (!dlg || !msg || !IsWindow(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        switch (msg->wParam) {
            case VK_RETURN:
                if (code & DLGC_WANTALLKEYS) break;
                {
                    // A push button with the focus is the one Enter presses; else the default one.
                    LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
                    WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) id = static_cast<WORD>(GetDlgCtrlID(msg->hwnd));
                    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
                }
                return TRUE;
            case VK_ESCAPE:
                if (code & DLGC_WANTALLKEYS) break;
                SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0),
                             reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
                return TRUE;
            case VK_TAB:
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                if (HWND next = GetNextDlgTabItem(dlg, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
                return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
