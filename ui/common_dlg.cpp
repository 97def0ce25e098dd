#include "common_dlg.h"

#include "skin_font.h"
#include "window_centring.h"
#include "window_preview.h"
#include "window_region.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr int kContinueId = 1;
constexpr int kQuitId = 2;

}  // namespace

CCommonDlg::CCommonDlg(LPCWSTR message, int mode) : m_strMessage(message ? message : TEXT("")), m_nMode(mode) {}

CCommonDlg::~CCommonDlg() {
    if (m_hTextFont) ::DeleteObject(m_hTextFont);
}

LRESULT CCommonDlg::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_bPreview = lParam == kPreviewWindow;
    MoveWindow(0, 0, 300, 150, FALSE);
    CenterSkinWindow(m_hWnd);
    ApplyBoxRegion(m_hWnd);
    m_background.Build(m_hWnd, 215);
    m_hText = ::CreateWindowExW(0, TEXT("STATIC"), m_strMessage.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 30, 25, 240,
                                65, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), nullptr, nullptr);
    if (m_nMode == kQuestion) {
        m_continue.Create(m_hWnd, RECT{70, 100, 142, 126}, TEXT("continue"), kButtonStyle, 0, kContinueId, 228);
        m_quit.Create(m_hWnd, RECT{160, 100, 232, 126}, TEXT("quit"), kButtonStyle, 0, kQuitId, 229);
    } else {
        m_continue.Create(m_hWnd, RECT{114, 100, 186, 126}, TEXT("continue"), kButtonStyle, 0, kContinueId, 230);
    }
    m_hTextFont = CreateSkinFont(14);
    ::SendMessageW(m_hText, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTextFont), TRUE);
    return TRUE;
}

LRESULT CCommonDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return m_background.Erase(reinterpret_cast<HDC>(wParam));
}

LRESULT CCommonDlg::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkMode(dc, TRANSPARENT);
    if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kTextId) ::SetTextColor(dc, kTextColour);
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

LRESULT CCommonDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (!TakeClickNotification(m_hWnd, m_bPreview, wParam, lParam, bHandled)) return 0;
    if (lParam == kContinueId)
        EndDialog(6);
    else if (lParam == kQuitId)
        EndDialog(7);
    return 0;
}

int ShowCommonBox(LPCWSTR message, int mode, HWND owner) {
    CCommonDlg box(message, mode);
    return static_cast<int>(box.DoModal(owner));
}
