// The STATIC control: text aligned by SS_LEFT/SS_CENTER/SS_RIGHT in the font WM_SETFONT gives, on
// the brush and colours the parent answers to WM_CTLCOLORSTATIC. Without SS_NOTIFY it is
// transparent to the mouse (HTTRANSPARENT), so clicks reach what lies under it.
#include "control_messages.h"

using namespace winhost::user;

namespace {

struct StaticData : ControlData {
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

StaticData& DataOf(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    if (!w->control) w->control = std::make_unique<StaticData>();
    return static_cast<StaticData&>(*w->control);
}

void Notify(HWND hwnd, WORD code) {
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY)) return;
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    HBRUSH brush = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        int c = type == SS_BLACKRECT ? COLOR_WINDOWTEXT : type == SS_GRAYRECT ? COLOR_GRAYTEXT : COLOR_WINDOW;
        FillRect(dc, &r, GetSysColorBrush(c));
        return;
    }
    if (type == SS_OWNERDRAW || type == SS_ICON || type == SS_BITMAP) return;
    if (brush) FillRect(dc, &r, brush);
    auto w = FindWindowRecord(hwnd);
    std::u16string text;
    {
        std::lock_guard lock(TreeLock());
        text = w->text;
    }
    HFONT font = DataOf(hwnd).font;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) format = DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    if (style & SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if (old) SelectObject(dc, old);
}

}  // namespace

namespace winhost::user {

HBRUSH ControlColors(HWND hwnd, HDC dc, UINT message) {
    HWND parent = GetParent(hwnd);
    LRESULT r = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0;
    if (!r) r = DefWindowProcW(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    return reinterpret_cast<HBRUSH>(r);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result; AnswerCommonControlMessage(hwnd, message, wParam, lParam, DataOf, Paint, result)) return result;
    switch (message) {
        case WM_NCHITTEST: {
            LRESULT code = DefWindowProcW(hwnd, message, wParam, lParam);
            if (code == HTCLIENT && !(GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
            return code;
        }
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            Notify(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDBLCLK:
            Notify(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            Notify(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETIMAGE:
        case STM_SETICON: {
            HANDLE old = DataOf(hwnd).image;
            DataOf(hwnd).image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(DataOf(hwnd).image);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace winhost::user
