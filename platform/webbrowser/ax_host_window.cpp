// The ActiveX host window class: a child window that hosts the web browser control named by its
// text, paints the engine's latest frame and hands mouse and keyboard input to the page.
#include <memory>
#include "input_events.h"
#include "web_browser.h"
#include "winhost/imaging.h"

using winhost::webbrowser::CharacterInput;
using winhost::webbrowser::WebBrowser;

namespace {

struct HostState {
    WebBrowser* browser = nullptr;
    HDC frameDC = nullptr;
    HBITMAP frameBitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    CharacterInput characters;
};

HostState* StateOf(HWND window) { return reinterpret_cast<HostState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void ShowNewFrame(HWND window, HostState& state) {
    std::optional<std::string> bytes = state.browser->TakeFrame();
    if (!bytes) return;
    static ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        ImagingStartup(&t);
        return t;
    }();
    (void)token;
    HBITMAP bitmap = nullptr;
    DWORD flags = 0;
    if (ImagingDecodeMemory(bytes->data(), static_cast<DWORD>(bytes->size()), &bitmap, &flags) != IMAGING_OK)
        return;
    if (!state.frameDC) {
        HDC screen = GetDC(window);
        state.frameDC = CreateCompatibleDC(screen);
        ReleaseDC(window, screen);
    }
    HGDIOBJ previous = SelectObject(state.frameDC, bitmap);
    if (!state.oldBitmap) state.oldBitmap = previous;
    if (state.frameBitmap) DeleteObject(state.frameBitmap);
    state.frameBitmap = bitmap;
    InvalidateRect(window, nullptr, FALSE);
}

void Paint(HWND window, HostState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    BITMAP info{};
    if (state.frameBitmap) GetObjectW(state.frameBitmap, sizeof info, &info);
    if (state.frameBitmap) BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, state.frameDC, 0, 0, SRCCOPY);
    // What the frame does not cover (before the first one, or a smaller one) stays white.
    RECT right{info.bmWidth, 0, client.right, client.bottom};
    RECT below{0, info.bmHeight, info.bmWidth, client.bottom};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!IsRectEmpty(&right)) FillRect(dc, &right, white);
    if (!IsRectEmpty(&below)) FillRect(dc, &below, white);
    EndPaint(window, &ps);
}

// Hands an input message to the page; TRUE when the page takes that kind of message.
BOOL TakeInput(HWND window, HostState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEWHEEL) {
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window, &pt);
        lParam = MAKELPARAM(pt.x, pt.y);
    }
    if (auto mouse = winhost::webbrowser::MouseEventFor(message, wParam, lParam)) {
        if (message == WM_LBUTTONDOWN) {
            SetFocus(window);
            SetCapture(window);
        } else if (message == WM_LBUTTONUP && GetCapture() == window) {
            ReleaseCapture();
        }
        state.browser->Input(*mouse);
        return TRUE;
    }
    if (auto key = winhost::webbrowser::KeyEventFor(message, wParam)) {
        state.browser->KeyInput(*key);
        return TRUE;
    }
    if (message == WM_CHAR) {
        if (auto text = state.characters.Take(static_cast<WCHAR>(wParam))) state.browser->TextInput(*text);
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HostState* state = StateOf(window);
    switch (message) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        RECT client;
        GetClientRect(window, &client);
        auto* fresh = new HostState;
        fresh->browser = new WebBrowser(window, client.right > 0 ? client.right : create->cx,
                                        client.bottom > 0 ? client.bottom : create->cy);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh));
        if (create->lpszName && create->lpszName[0]) {
            VARIANT url;
            VariantInit(&url);
            url.vt = VT_BSTR;
            url.bstrVal = SysAllocString(create->lpszName);
            fresh->browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
            VariantClear(&url);
        }
        return 0;
    }
    case WM_DESTROY:
        if (state) {
            state->browser->Close();
            state->browser->Release();
            if (state->frameDC) {
                SelectObject(state->frameDC, state->oldBitmap);
                DeleteDC(state->frameDC);
            }
            if (state->frameBitmap) DeleteObject(state->frameBitmap);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete state;
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (state) {
            Paint(window, *state);
            return 0;
        }
        break;
    case winhost::webbrowser::kFrameMessage:
        if (state) ShowNewFrame(window, *state);
        return 0;
    case winhost::webbrowser::kEventMessage:
        if (state) state->browser->RaiseWaitingEvents();
        return 0;
    case WM_FORWARDMSG: {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        if (!state || !msg || msg->hwnd != window) return FALSE;
        return TakeInput(window, *state, msg->message, msg->wParam, msg->lParam);
    }
    case WM_GETDLGCODE:
        // The page takes every key, Tab and Enter included.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTARROWS;
    default:
        if (state && TakeInput(window, *state, message, wParam, lParam)) return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

extern "C" BOOL WINAPI AtlAxWinInit(void) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(nullptr, AX_HOST_CLASS_NAME, &existing)) return TRUE;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = AX_HOST_CLASS_NAME;
    return RegisterClassExW(&wc) != 0;
}

extern "C" HRESULT WINAPI AtlAxGetControl(HWND host, IUnknown** control) {
    if (!control) return E_POINTER;
    *control = nullptr;
    WCHAR name[32];
    if (!IsWindow(host) || !GetClassNameW(host, name, 32) || std::u16string_view(name) != AX_HOST_CLASS_NAME)
        return E_FAIL;
    HostState* state = StateOf(host);
    if (!state) return E_FAIL;
    *control = static_cast<IWebBrowser2*>(state->browser);
    (*control)->AddRef();
    return S_OK;
}
