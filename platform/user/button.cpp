// The BUTTON control's push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON): a flat face in the system's
// colours with its text centred, pressed while the left button or Space is held on it, and
// BN_CLICKED to the parent when released over it. A disabled button draws grey and takes no input.
#include "control_messages.h"

using namespace winhost::user;

namespace {

// Per-window state kept in the window record's control slot. pushed is only what Paint shows.
// tracking and spaceDown record which input started a press, so a mouse release never ends a Space
// press and a Space release never ends a mouse press.
struct ButtonData : ControlData {
    HFONT font = nullptr;
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the left button went down on it
    // Set by Space going down and cleared on Space up, focus loss or disabling. Only a Space
    // key-up while it is set sends a click.
    bool spaceDown = false;
    // Follows WM_SETFOCUS and WM_KILLFOCUS. It gives the blue border, the dotted rectangle and
    // BST_FOCUS from BM_GETSTATE.
    bool focused = false;
};

// Creates the data on first use, so any message can reach it, even one that comes before
// WM_CREATE. The record is dereferenced unchecked, so hwnd must be a window the layer has a record
// for.
ButtonData& DataOf(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    if (!w->control) w->control = std::make_unique<ButtonData>();
    return static_cast<ButtonData&>(*w->control);
}

// BS_TYPEMASK keeps only the type bits, so the other style bits cannot hide BS_DEFPUSHBUTTON.
bool IsDefault(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

// Repaints only on a real change, so mouse moves that keep the pointer on the same side of the
// edge do not invalidate again.
void SetPushed(HWND hwnd, bool pushed) {
    auto& d = DataOf(hwnd);
    if (d.pushed == pushed) return;
    d.pushed = pushed;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// WM_COMMAND packs the control id in the low word and BN_CLICKED in the high word, with the
// button's handle as lParam. SendMessageW runs the parent's handler before it returns.
void Clicked(HWND hwnd) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Draws width nested one-pixel outlines, each one pixel further in. With width 2 on {0,0,80,24} it
// fills the edges of that rectangle, then those of {1,1,79,23}. r is taken by value, so the
// caller's rectangle is unchanged.
void Frame(HDC dc, RECT r, COLORREF color, int width) {
    HBRUSH b = CreateSolidBrush(color);
    for (int i = 0; i < width; ++i) {
        RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
        for (auto& e : edges) FillRect(dc, &e, b);
        InflateRect(&r, -1, -1);
    }
    DeleteObject(b);
}

void Paint(HWND hwnd, HDC dc) {
    auto& d = DataOf(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    bool enabled = IsWindowEnabled(hwnd);
    // The checks run in order: disabled first, then pushed, then default or focused. So a disabled
    // button never gets the thick default border or the focus mark.
    COLORREF face = !enabled ? RGB(204, 204, 204) : d.pushed ? RGB(204, 228, 247) : RGB(225, 225, 225);
    COLORREF border = !enabled ? RGB(191, 191, 191) : d.pushed ? RGB(0, 84, 153)
                      : (IsDefault(hwnd) || d.focused) ? RGB(0, 120, 215) : RGB(173, 173, 173);
    HBRUSH fill = CreateSolidBrush(face);
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    Frame(dc, r, border, enabled && IsDefault(hwnd) ? 2 : 1);
    if (d.focused && enabled) {
        // The keyboard focus: a dotted rectangle inside the border.
        RECT f = r;
        // Three pixels in keeps the dots clear of a default button's two-pixel border.
        InflateRect(&f, -3, -3);
        // Stepping by 2 sets every other pixel, which makes the line dotted.
        for (int x = f.left; x < f.right; x += 2) SetPixel(dc, x, f.top, RGB(0, 0, 0)), SetPixel(dc, x, f.bottom - 1, RGB(0, 0, 0));
        for (int y = f.top; y < f.bottom; y += 2) SetPixel(dc, f.left, y, RGB(0, 0, 0)), SetPixel(dc, f.right - 1, y, RGB(0, 0, 0));
    }
    std::u16string text;
    {
        // The text is copied under TreeLock, so drawing runs without holding the lock.
        std::lock_guard lock(TreeLock());
        text = FindWindowRecord(hwnd)->text;
    }
    // A font is selected only when one is stored, and the old one is put back afterwards. Without
    // a stored font, the DC's current font draws the text.
    HGDIOBJ old = d.font ? SelectObject(dc, d.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? GetSysColor(COLOR_BTNTEXT) : RGB(131, 131, 131));
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old) SelectObject(dc, old);
}

}  // namespace

namespace winhost::user {

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages the shared helper answers, given this file's DataOf and Paint, never reach the
    // switch.
    if (LRESULT result; AnswerCommonControlMessage(hwnd, message, wParam, lParam, DataOf, Paint, result)) return result;
    switch (message) {
        case WM_CREATE:
            DataOf(hwnd);
            return 0;
        case WM_SETTEXT: {
            // The default procedure stores the text. The repaint is needed because Paint draws
            // that text.
            LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            // Disabling cancels a press in progress. tracking and capture are dropped so a later
            // button-up cannot click. pushed is set directly because the invalidation below
            // repaints anyway.
            if (!wParam) {
                auto& d = DataOf(hwnd);
                d.tracking = d.spaceDown = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                d.pushed = false;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_BUTTON | (IsDefault(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case WM_SETFOCUS:
            DataOf(hwnd).focused = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS: {
            auto& d = DataOf(hwnd);
            d.focused = false;
            d.spaceDown = false;
            // Losing focus drops a Space press. A mouse press keeps its pressed look until the
            // button is released or capture is lost.
            if (!d.tracking) d.pushed = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            auto& d = DataOf(hwnd);
            // Capture makes the button-up arrive even when it happens outside the button. A double
            // click counts as one more press.
            SetFocus(hwnd);
            SetCapture(hwnd);
            d.tracking = true;
            SetPushed(hwnd, true);
            return 0;
        }
        case WM_MOUSEMOVE: {
            auto& d = DataOf(hwnd);
            if (!d.tracking) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // While tracking, the face follows the pointer: pressed inside, raised outside.
            SetPushed(hwnd, PtInRect(&r, p));
            return 0;
        }
        case WM_LBUTTONUP: {
            auto& d = DataOf(hwnd);
            if (!d.tracking) return 0;
            // tracking is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that
            // ReleaseCapture sends finds nothing to cancel.
            d.tracking = false;
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            bool inside = PtInRect(&r, p);
            SetPushed(hwnd, false);
            if (GetCapture() == hwnd) ReleaseCapture();
            if (inside) Clicked(hwnd);
            return 0;
        }
        case WM_CAPTURECHANGED: {
            auto& d = DataOf(hwnd);
            // Capture taken by another window ends the press without a click.
            if (d.tracking) {
                d.tracking = false;
                SetPushed(hwnd, false);
            }
            return 0;
        }
        case WM_KEYDOWN:
            // Auto-repeat sends this again and again. That costs nothing, because SetPushed
            // ignores an unchanged state.
            if (wParam == VK_SPACE) {
                DataOf(hwnd).spaceDown = true;
                SetPushed(hwnd, true);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && DataOf(hwnd).spaceDown) {
                DataOf(hwnd).spaceDown = false;
                SetPushed(hwnd, false);
                Clicked(hwnd);
            }
            return 0;
        case BM_CLICK:
            // Sends BN_CLICKED at once, without showing a press, and only while enabled.
            if (IsWindowEnabled(hwnd)) Clicked(hwnd);
            return 0;
        case BM_GETSTATE: {
            auto& d = DataOf(hwnd);
            return (d.pushed ? BST_PUSHED : 0) | (d.focused ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            LONG style = GetWindowLongW(hwnd, GWL_STYLE);
            // Only the type bits are replaced. A nonzero lParam asks for a repaint.
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_GETCHECK:
            // Push buttons have no check state to report.
            return BST_UNCHECKED;
        case BM_SETCHECK:
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace winhost::user
