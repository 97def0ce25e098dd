#include "gallery_frames.h"
#include "common_dlg.h"
#include "finish_dlg.h"
#include "first_main_dlg.h"
#include "quit_dlg.h"
#include "second_main_dlg.h"
#include "setup_dlg.h"
#include "third_main_dlg.h"
#include "vertify_dlg.h"
#include "window_preview.h"
#include "alpha_image.h"
#include "check_button.h"
#include "my_static_ctrl.h"
#include "normal_image.h"
#include "normal_text_button.h"
#include "page_background.h"
#include "png_button.h"
#include "skin_font.h"
#include "text_button.h"
#include "window_drag.h"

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

// A real window of the installer shown as a preview inside a host frame of its size: the host
// passes the clicks the preview hands on to the gallery.
template <class TDialog>
class CPreviewFrame : public CFrameWindow<CPreviewFrame<TDialog>> {
public:
    using Base = CFrameWindow<CPreviewFrame<TDialog>>;

    BEGIN_MSG_MAP(CPreviewFrame)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnPreviewClick)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    template <class... Args>
    explicit CPreviewFrame(Args&&... args) : m_dialog(std::forward<Args>(args)...) {}

    void Build(HWND gallery, int index, int x, int y, int width, int height) {
        this->CreateFrame(gallery, index, x, y, width, height);
        CreatePreview(m_dialog, this->m_hWnd, 0, 0);
    }

    int StateOf(int id) const override {
        if constexpr (requires(const TDialog& d) { d.m_icons.m_nChecked; })
            if (id == TDialog::kIconsId) return m_dialog.m_icons.m_nChecked;
        if constexpr (requires(const TDialog& d) { d.m_agree.m_nChecked; })
            if (id == TDialog::kAgreementId) return m_dialog.m_agree.m_nChecked;
        if constexpr (requires(const TDialog& d) { d.m_autoRun.m_nChecked; }) {
            if (id == TDialog::kShortcutsId) return m_dialog.m_shortcuts.m_nChecked;
            if (id == TDialog::kAutoRunId) return m_dialog.m_autoRun.m_nChecked;
        }
        return -1;
    }

    TDialog m_dialog;

private:
    LRESULT OnPreviewClick(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (wParam != 0 || !m_dialog.m_hWnd || !::GetDlgItem(m_dialog.m_hWnd, static_cast<int>(lParam))) {
            bHandled = FALSE;
            return 0;
        }
        ::PostMessageW(this->GetParent(), WM_GALLERY_CLICK, static_cast<WPARAM>(this->m_nIndex), lParam);
        return 0;
    }
};

template <class TDialog, class... Args>
void AddPreview(std::vector<std::unique_ptr<CGalleryFrame>>& frames, HWND gallery, int x, int y, int width,
                int height, Args&&... args) {
    auto frame = std::make_unique<CPreviewFrame<TDialog>>(std::forward<Args>(args)...);
    frame->Build(gallery, static_cast<int>(frames.size()), x, y, width, height);
    frames.push_back(std::move(frame));
}

}  // namespace

std::vector<std::unique_ptr<CGalleryFrame>> CreateGalleryFrames(HWND gallery) {
    std::vector<std::unique_ptr<CGalleryFrame>> frames;
    AddPreview<FirstMainDlg>(frames, gallery, 10, 10, 550, 400);
    AddPreview<SecondMainDlg>(frames, gallery, 570, 10, 550, 400);
    AddPreview<ThirdMainDlg>(frames, gallery, 10, 420, 550, 400);
    AddPreview<CQuitDlg>(frames, gallery, 1130, 10, 300, 150);
    AddPreview<CCommonDlg>(frames, gallery, 1130, 170, 300, 150, TEXT("文件夹已经存在\n是否覆盖原有内容"), CCommonDlg::kQuestion);
    AddPreview<CCommonDlg>(frames, gallery, 1130, 330, 300, 150, TEXT("Velkan安装程序已经在运行\n只能运行一个"),
                           CCommonDlg::kNotice);
    AddPreview<CFinishDlg>(frames, gallery, 570, 420, 306, 93);
    AddPreview<CSetupDlg>(frames, gallery, 1130, 490, 400, 300);
    AddPreview<VertifyDlg>(frames, gallery, 570, 520, 450, 300);
    return frames;
}
