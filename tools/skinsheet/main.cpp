// Composes the skin's windows and picture strips onto one sheet and writes it as a PNG, after
// checking every picture of the inventory (size, kind, format). Exit code 1 on any mismatch.
// The installer's own windows are the real ones, opened as previews inside the sheet's window;
// the pages not built yet are drawn from their pictures.
//   skinsheet <sheet.png>
#include <algorithm>
#include <cstdio>
#include <string>
#include "common_dlg.h"
#include "finish_dlg.h"
#include "framework.h"
#include "inventory.h"
#include "quit_dlg.h"
#include "resource_image.h"
#include "setup_dlg.h"
#include "skin_font.h"
#include "first_main_dlg.h"
#include "second_main_dlg.h"
#include "third_main_dlg.h"
#include "vertify_dlg.h"
#include "window_preview.h"
#include "winhost/gdi_host.h"
#include "winhost/host.h"
#include "winhost/user_test.h"

namespace {

constexpr int kSheetWidth = 1730;
constexpr int kSheetHeight = 1190;

void Label(HDC sheet, int x, int y, const WCHAR* text) {
    HFONT font = CreateSkinFont(13, FW_BOLD);
    HGDIOBJ old = SelectObject(sheet, font);
    SetBkMode(sheet, TRANSPARENT);
    SetTextColor(sheet, RGB(60, 72, 66));
    TextOutW(sheet, x, y, text, lstrlenW(text));
    SelectObject(sheet, old);
    DeleteObject(font);
}

void Checkerboard(HDC sheet, const RECT& r) {
    HBRUSH light = CreateSolidBrush(RGB(250, 250, 250)), dark = CreateSolidBrush(RGB(214, 218, 216));
    for (int y = r.top; y < r.bottom; y += 6)
        for (int x = r.left; x < r.right; x += 6) {
            RECT cell{x, y, std::min<LONG>(x + 6, r.right), std::min<LONG>(y + 6, r.bottom)};
            FillRect(sheet, &cell, ((x - r.left) / 6 + (y - r.top) / 6) % 2 ? dark : light);
        }
    DeleteObject(light);
    DeleteObject(dark);
}

// Every strip and small picture raw, blended over a checkerboard, in rows from (left, top).
void Strips(HDC sheet, int left, int top, int right) {
    int x = left, y = top, rowHeight = 0;
    for (const auto& e : Inventory()) {
        if (e.width > 420 || e.id == 201 || e.id == 215 || e.id == 225 || e.id == 226 || e.id == 233) continue;
        int w = e.width < 40 ? e.width * 3 : e.width, h = e.width < 40 ? e.height * 3 : e.height;
        if (x + w > right) {
            x = left;
            y += rowHeight + 26;
            rowHeight = 0;
        }
        WCHAR name[8];
        std::u16string id = winhost::Utf8ToUtf16(std::to_string(e.id));
        std::copy(id.begin(), id.end(), name);
        name[id.size()] = 0;
        Label(sheet, x, y, name);
        RECT area{x, y + 18, x + w, y + 18 + h};
        Checkerboard(sheet, area);
        CImage picture;
        LoadResourceImage(picture, e.id, TEXT("PNG"));
        PremultiplyAlpha(picture, false);
        picture.AlphaBlend(sheet, x, y + 18, w, h, 0, 0, e.width, e.height);
        x += w + 18;
        rowHeight = std::max(rowHeight, h);
    }
}

// The sheet: a window of the sheet's size that draws the labels and the strips as its background,
// with the installer's windows as previews on it.
class CSheetWindow : public fw::CWindowImpl<CSheetWindow, fw::CWindow, fw::CWinTraits<WS_POPUP | WS_CLIPCHILDREN, 0>> {
public:
    BEGIN_MSG_MAP(CSheetWindow)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    CSheetWindow()
        : m_question(TEXT("文件夹已经存在\n是否覆盖原有内容"), CCommonDlg::kQuestion),
          m_notice(TEXT("Velkan安装程序已经在运行\n只能运行一个"), CCommonDlg::kNotice) {}

    bool Open() {
        RECT rect{0, 0, kSheetWidth, kSheetHeight};
        if (!Create(nullptr, rect, TEXT("skin sheet"), WS_VISIBLE)) return false;
        Show(m_welcome, 20, 40, 550, 400);
        Show(m_custom, 590, 40, 550, 400);
        Show(m_progress, 1160, 40, 550, 400);
        Show(m_quit, 20, 490, 300, 150);
        Show(m_question, 340, 490, 300, 150);
        Show(m_notice, 660, 490, 300, 150);
        Show(m_finish, 980, 490, 306, 93);
        Show(m_installed, 1310, 490, 400, 300);
        Show(m_license, 20, 830, 450, 300);
        return true;
    }

private:
    // Each preview sits in a host of its own size: a window centres itself within its parent, and
    // the layer's window DC (the progress page keeps one) stays where the window was when taken.
    template <class TDialog>
    void Show(TDialog& dialog, int x, int y, int width, int height) {
        HWND host = ::CreateWindowExW(0, TEXT("STATIC"), nullptr, WS_CHILD | WS_VISIBLE, x, y, width, height, m_hWnd,
                                      nullptr, nullptr, nullptr);
        CreatePreview(dialog, host, 0, 0);
    }

    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
        HDC sheet = reinterpret_cast<HDC>(wParam);
        RECT all{0, 0, kSheetWidth, kSheetHeight};
        HBRUSH back = CreateSolidBrush(RGB(226, 231, 228));
        FillRect(sheet, &all, back);
        DeleteObject(back);
        Label(sheet, 20, 16, TEXT("欢迎页 FirstMainDlg (201, 202, 205-207, 208, 209, 227)"));
        Label(sheet, 590, 16, TEXT("自定义安装页 SecondMainDlg (201, 205, 207, 210-212, 214)"));
        Label(sheet, 1160, 16, TEXT("进度页 ThirdMainDlg (201, 213, 218-223, 226)"));
        Label(sheet, 20, 466, TEXT("退出框 CQuitDlg (215-217)"));
        Label(sheet, 340, 466, TEXT("询问框 CCommonDlg 4 (215, 228, 229)"));
        Label(sheet, 660, 466, TEXT("提示框 CCommonDlg 0 (215, 230)"));
        Label(sheet, 980, 466, TEXT("完成提示 CFinishDlg (225)"));
        Label(sheet, 1310, 466, TEXT("已安装提示 CSetupDlg (233-235)"));
        Label(sheet, 20, 806, TEXT("许可页加载失败 VertifyDlg (205, 231, 232)"));
        Label(sheet, 500, 806, TEXT("按钮与小图 (帧 0 普通, 帧 1 悬停; 小图放大 3 倍)"));
        Strips(sheet, 500, 830, kSheetWidth - 20);
        return 1;
    }

    FirstMainDlg m_welcome;
    SecondMainDlg m_custom;
    ThirdMainDlg m_progress;
    CQuitDlg m_quit;
    CCommonDlg m_question;
    CCommonDlg m_notice;
    CFinishDlg m_finish;
    CSetupDlg m_installed;
    VertifyDlg m_license;
};

void RunMessages() {
    while (winhost::user::test::Pump() > 0) {
    }
}

}  // namespace

int wmain(int argc, WCHAR** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: skinsheet <sheet.png>\n");
        return 2;
    }
    std::vector<std::string> problems = CheckInventory();
    for (const auto& p : problems) std::fprintf(stderr, "skinsheet: picture %s\n", p.c_str());

    namespace test = winhost::user::test;
    test::UseFakeClock(true);
    fw::g_module.Init(nullptr);
    bool written = false;
    std::string out = winhost::Utf16ToUtf8(argv[1]);
    {
        CSheetWindow sheet;
        if (sheet.Open()) {
            RunMessages();
            // The progress page counts as in a run: its fade-in, then about 40 % on 30 ms ticks.
            for (int step = 0; step < 18; ++step) {
                test::AdvanceClock(10);
                RunMessages();
            }
            for (int tick = 0; tick < 125; ++tick) {
                test::AdvanceClock(30);
                RunMessages();
            }
            written = test::WriteScreenshot(out, sheet);
            sheet.DestroyWindow();
        }
    }
    fw::g_module.Term();
    if (!written) {
        std::fprintf(stderr, "skinsheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("skinsheet: %s\n", out.c_str());
    return problems.empty() ? 0 : 1;
}
