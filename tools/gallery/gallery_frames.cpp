#include "gallery_frames.h"
#include "alpha_image.h"
#include "box_background.h"
#include "check_button.h"
#include "check_button2.h"
#include "my_static_ctrl.h"
#include "normal_image.h"
#include "normal_text_button.h"
#include "page_background.h"
#include "percent_static.h"
#include "png_button.h"
#include "progress_bar.h"
#include "skin_font.h"
#include "text_button.h"
#include "window_drag.h"
#include "window_fade.h"
#include "window_region.h"

namespace {

// No WS_CLIPCHILDREN, as the pages' templates: a frame paints under its keyed controls.
using CFrameTraits = fw::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0>;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr DWORD kImage = WS_CHILD | WS_VISIBLE;

RECT Rect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

// What every frame does: pass its controls' clicks to the gallery, and drag the gallery when its
// background is pressed.
template <class T>
class CFrameWindow : public fw::CWindowImpl<T, fw::CWindow, CFrameTraits>, public CParentDrag<T>, public CGalleryFrame {
public:
    BEGIN_MSG_MAP(CFrameWindow)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnClick)
        CHAIN_MSG_MAP(CParentDrag<T>)
    END_MSG_MAP()

    HWND Window() const override { return this->m_hWnd; }

    HWND CreateFrame(HWND gallery, int index, int x, int y, int width, int height) {
        m_nIndex = index;
        return this->Create(gallery, Rect(x, y, x + width, y + height));
    }

protected:
    int m_nIndex = 0;

    // A click notification names one of the frame's controls; a plain release over the frame
    // (the same message) names none.
    LRESULT OnClick(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (wParam != 0 || !::GetDlgItem(this->m_hWnd, static_cast<int>(lParam))) {
            bHandled = FALSE;
            return 0;
        }
        ::PostMessageW(this->GetParent(), WM_GALLERY_CLICK, static_cast<WPARAM>(m_nIndex), lParam);
        return 0;
    }
};

class CWelcomeFrame : public CFrameWindow<CWelcomeFrame>, public CFirstBkgnd<CWelcomeFrame> {
public:
    BEGIN_MSG_MAP(CWelcomeFrame)
        CHAIN_MSG_MAP(CFrameWindow<CWelcomeFrame>)
        CHAIN_MSG_MAP(CFirstBkgnd<CWelcomeFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y) {
        CreateFrame(gallery, index, x, y, 550, 400);
        m_logo.Create(m_hWnd, Rect(13, 13, 233, 48), TEXT("LOGO"), kImage, 0, 1000, 202);
        m_notice.Create(m_hWnd, Rect(155, 97, 395, 170), TEXT("NOTICE"), kImage, 0, 1000, 227);
        m_install.Create(m_hWnd, Rect(174, 193, 378, 259), TEXT("PngButton"), kButton, 0, 2000, 206);
        m_minimise.Create(m_hWnd, Rect(480, 13, 510, 33), TEXT("minisizeButton"), kButton, 0, 2001, 207);
        m_close.Create(m_hWnd, Rect(510, 13, 540, 33), TEXT("closeButton"), kButton, 0, 2002, 205);
        m_agree.Create(m_hWnd, Rect(16, 368, 106, 385), TEXT("checkButton"), kButton, 0, 2004, TEXT("已阅读并同意"));
        m_license.Create(m_hWnd, Rect(111, 368, 163, 385), TEXT("protocol"), kButton, 0, 2005, nullptr);
        m_custom.Create(m_hWnd, Rect(400, 278, 473, 302), TEXT("customInstall"), kButton, 0, 2003, 209);
    }

    // The welcome page's lines over its background, drawn on every erase.
    void PaintBackgroundText(HDC dc) {
        ::SetBkMode(dc, TRANSPARENT);
        HFONT font = CreateSkinFont(12);
        HGDIOBJ previous = ::SelectObject(dc, font);
        ::SetTextColor(dc, RGB(122, 122, 122));
        LPCWSTR path = TEXT("C:\\Program Files (x86)\\velkan_kdrn");
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, path, ::lstrlenW(path), &extent);
        RECT line{234 - extent.cx / 2, 284, 235 + extent.cx / 2, 284 + extent.cy};
        ::DrawTextW(dc, path, -1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RECT caption{415, 370, 530, 385};
        ::DrawTextW(dc, TEXT("www.velkan.cn"), -1, &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        HFONT bold = CreateSkinFont(12, FW_BOLD);
        ::SelectObject(dc, bold);
        ::SetTextColor(dc, RGB(150, 150, 150));
        RECT credit{310, 370, 410, 385};
        ::DrawTextW(dc, TEXT("Velkan科技荣誉出品"), -1, &credit, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SelectObject(dc, previous);
        ::DeleteObject(font);
        ::DeleteObject(bold);
    }

    int StateOf(int id) const override { return id == 2004 ? m_agree.m_nChecked : -1; }

private:
    CAlphaImage m_logo, m_notice;
    CPngButton m_install, m_minimise, m_close, m_custom;
    CCheckButton m_agree;
    CTextButton m_license;
};

class CCustomFrame : public CFrameWindow<CCustomFrame>, public CSecondBkgnd<CCustomFrame> {
public:
    BEGIN_MSG_MAP(CCustomFrame)
        CHAIN_MSG_MAP(CFrameWindow<CCustomFrame>)
        CHAIN_MSG_MAP(CSecondBkgnd<CCustomFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y) {
        CreateFrame(gallery, index, x, y, 550, 400);
        m_logo.Create(m_hWnd, Rect(13, 13, 233, 48), TEXT("LOGO"), kImage, 0, 1000, 202);
        m_minimise.Create(m_hWnd, Rect(480, 13, 510, 33), TEXT("minisizeButton"), kButton, 0, 2001, 207);
        m_close.Create(m_hWnd, Rect(510, 13, 540, 33), TEXT("closeButton"), kButton, 0, 2002, 205);
        m_change.Create(m_hWnd, Rect(430, 145, 506, 177), TEXT("changePath"), kButton, 0, 2006, 211);
        m_shortcut.Create(m_hWnd, Rect(110, 200, 230, 217), TEXT("shortcut"), kButton, 0, 2009, TEXT("创建桌面快捷方式"));
        m_autorun.Create(m_hWnd, Rect(250, 200, 370, 217), TEXT("autorun"), kButton, 0, 2010, TEXT("开机自动启动"));
        m_install.Create(m_hWnd, Rect(203, 300, 347, 348), TEXT("install"), kButton, 0, 2007, 212);
        m_back.Create(m_hWnd, Rect(20, 360, 70, 385), TEXT("back"), kButton, 0, 2008, 214);
    }

    int StateOf(int id) const override {
        return id == 2009 ? m_shortcut.m_nChecked : id == 2010 ? m_autorun.m_nChecked : -1;
    }

private:
    CAlphaImage m_logo;
    CPngButton m_minimise, m_close, m_change, m_install, m_back;
    CCheckButton m_shortcut, m_autorun;
};

class CProgressFrame : public CFrameWindow<CProgressFrame>, public CThirdBkgnd<CProgressFrame> {
public:
    BEGIN_MSG_MAP(CProgressFrame)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        CHAIN_MSG_MAP(CFrameWindow<CProgressFrame>)
        CHAIN_MSG_MAP(CThirdBkgnd<CProgressFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y) {
        CreateFrame(gallery, index, x, y, 550, 400);
        m_bar.Build(m_hWnd);
        m_logo.Create(m_hWnd, Rect(13, 13, 233, 48), TEXT("LOGO"), kImage, 0, 1000, 202);
        m_banner.Create(m_hWnd, Rect(40, 60, 510, 230), TEXT("banner"), kImage, 0, 1000, 226);
        m_percent.Create(m_hWnd, Rect(25, 265, 85, 305), TEXT("percent"), kImage, 0, 1001);
        m_percent.SetPercent(0);
        m_rightCap.Create(m_hWnd, Rect(519, 341, 524, 354), TEXT("progress"), kImage, 0, 1000, 220);
    }

    // The bar creeps along with its head frames cycling, and starts again when full.
    void Tick() override {
        m_bar.m_nBarFrame = (m_bar.m_nBarFrame + 1) % 3;
        m_bar.m_nBarHeadX = m_bar.m_nBarHeadX > 500 ? 31 : m_bar.m_nBarHeadX + 3;
        int percent = m_bar.m_nBarHeadX > 500 ? 100 : (m_bar.m_nBarHeadX - 31) * 100 / 470;
        if (m_bar.m_nBarHeadX == 31) ::InvalidateRect(m_hWnd, nullptr, TRUE);  // wipe the old fill
        m_bar.DrawProgressBar();
        m_percent.SetPercent(percent);
    }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        m_bar.PaintProgressBar();
        return 0;
    }

    CProgressBar m_bar;
    CAlphaImage m_logo, m_banner, m_rightCap;
    CPercentStatic m_percent;
};

// The quit box, the message box (both modes) and the finish notice: a picture background with cut
// corners.
class CBoxFrame : public CFrameWindow<CBoxFrame> {
public:
    enum class Kind { Quit, Question, Notice, Finish };

    BEGIN_MSG_MAP(CBoxFrame)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP(CFrameWindow<CBoxFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y, Kind kind) {
        bool finish = kind == Kind::Finish;
        CreateFrame(gallery, index, x, y, finish ? 306 : 300, finish ? 93 : 150);
        if (finish)
            ApplyFinishRegion(m_hWnd);
        else
            ApplyBoxRegion(m_hWnd);
        m_background.Build(m_hWnd, finish ? 225 : 215, kind == Kind::Quit ? TEXT("您确定取消安装Velkan吗？") : nullptr);
        switch (kind) {
        case Kind::Quit:
            m_first.Create(m_hWnd, Rect(60, 100, 132, 126), TEXT("quit"), kButton, 0, 2020, 216);
            m_second.Create(m_hWnd, Rect(168, 100, 240, 126), TEXT("continue"), kButton, 0, 2021, 217);
            break;
        case Kind::Question:
            m_text = ::CreateWindowExW(0, TEXT("STATIC"), TEXT("安装路径所在磁盘空间不足，是否继续？"), kImage | SS_CENTER,
                                       20, 45, 260, 40, m_hWnd, nullptr, nullptr, nullptr);
            m_first.Create(m_hWnd, Rect(60, 100, 132, 126), TEXT("continue"), kButton, 0, 2022, 228);
            m_second.Create(m_hWnd, Rect(168, 100, 240, 126), TEXT("quit"), kButton, 0, 2023, 229);
            break;
        case Kind::Notice:
            m_text = ::CreateWindowExW(0, TEXT("STATIC"), TEXT("Velkan安装程序已经在运行\n只能运行一个"),
                                       kImage | SS_CENTER, 20, 40, 260, 40, m_hWnd, nullptr, nullptr, nullptr);
            m_first.Create(m_hWnd, Rect(114, 100, 186, 126), TEXT("continue"), kButton, 0, 2024, 230);
            break;
        case Kind::Finish:
            break;
        }
    }

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) { return m_background.Erase(reinterpret_cast<HDC>(wParam)); }

    CBoxBackground m_background;
    CPngButton m_first, m_second;
    HWND m_text = nullptr;
};

// The installed notice: picture 233 decoded on every erase, its start and close buttons and the
// dark check box.
class CInstalledFrame : public CFrameWindow<CInstalledFrame> {
public:
    BEGIN_MSG_MAP(CInstalledFrame)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP(CFrameWindow<CInstalledFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y) {
        CreateFrame(gallery, index, x, y, 400, 300);
        m_close.Create(m_hWnd, Rect(366, 5, 395, 34), TEXT("close"), kButton, 0, 2030, 235);
        m_start.Create(m_hWnd, Rect(127, 200, 273, 246), TEXT("start"), kButton, 0, 2031, 234);
        m_startup.Create(m_hWnd, Rect(140, 260, 260, 278), TEXT("startup"), kButton, 0, 2032, TEXT("开机自动启动"));
    }

    int StateOf(int id) const override { return id == 2032 ? m_startup.m_nChecked : -1; }

private:
    // Answers 0 like the installed notice; the background is drawn all the same.
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        return EraseInstalledNoticeBackground(reinterpret_cast<HDC>(wParam));
    }

    CPngButton m_close, m_start;
    CCheckButton2 m_startup;
};

// The license viewer's failure look: flat grey with the title icon, the failure picture, a text
// and the refresh link.
class CLicenseFrame : public CFrameWindow<CLicenseFrame> {
public:
    BEGIN_MSG_MAP(CLicenseFrame)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        CHAIN_MSG_MAP(CFrameWindow<CLicenseFrame>)
    END_MSG_MAP()

    void Build(HWND gallery, int index, int x, int y) {
        CreateFrame(gallery, index, x, y, 450, 300);
        m_icon.Create(m_hWnd, Rect(0, 0, 20, 20), TEXT("237237237"), kImage, 0, 1000, 232);
        m_title.Create(m_hWnd, Rect(26, 3, 300, 20), TEXT("Velkan 用户许可协议"), kImage, 0, 12, RGB(60, 60, 60));
        m_failure.Create(m_hWnd, Rect(190, 70, 259, 160), TEXT("237237237"), kImage, 0, 1000, 231);
        m_message.Create(m_hWnd, Rect(120, 175, 330, 215), TEXT("页面加载失败，请检查网络连接后"), kImage, 0, 14,
                         RGB(120, 120, 120));
        m_refresh.Create(m_hWnd, Rect(210, 220, 240, 236), TEXT("refresh"), kButton, 0, 2040, nullptr);
        m_keyed.Create(m_hWnd, Rect(380, 230, 420, 250), TEXT("normal"), kImage, 0, 1000, 216);
    }

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH grey = ::CreateSolidBrush(RGB(237, 237, 237));
        RECT all{};
        GetClientRect(&all);
        ::FillRect(dc, &all, grey);
        ::DeleteObject(grey);
        return 1;
    }

    CAlphaImage m_icon, m_failure;
    CMyStaticCtrl m_title, m_message;
    CMyNormalTextButton m_refresh;
    CNormalImage m_keyed;
};

}  // namespace

std::vector<std::unique_ptr<CGalleryFrame>> CreateGalleryFrames(HWND gallery) {
    std::vector<std::unique_ptr<CGalleryFrame>> frames;
    auto welcome = std::make_unique<CWelcomeFrame>();
    welcome->Build(gallery, 0, 10, 10);
    frames.push_back(std::move(welcome));
    auto custom = std::make_unique<CCustomFrame>();
    custom->Build(gallery, 1, 570, 10);
    frames.push_back(std::move(custom));
    auto progress = std::make_unique<CProgressFrame>();
    progress->Build(gallery, 2, 10, 420);
    frames.push_back(std::move(progress));
    const CBoxFrame::Kind kinds[] = {CBoxFrame::Kind::Quit, CBoxFrame::Kind::Question, CBoxFrame::Kind::Notice};
    for (int k = 0; k < 3; ++k) {
        auto box = std::make_unique<CBoxFrame>();
        box->Build(gallery, 3 + k, 1130, 10 + k * 160, kinds[k]);
        frames.push_back(std::move(box));
    }
    auto finish = std::make_unique<CBoxFrame>();
    finish->Build(gallery, 6, 570, 420, CBoxFrame::Kind::Finish);
    frames.push_back(std::move(finish));
    auto installed = std::make_unique<CInstalledFrame>();
    installed->Build(gallery, 7, 1130, 490);
    frames.push_back(std::move(installed));
    auto license = std::make_unique<CLicenseFrame>();
    license->Build(gallery, 8, 570, 520);
    frames.push_back(std::move(license));
    return frames;
}
