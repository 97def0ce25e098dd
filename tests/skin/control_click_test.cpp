// The skinned buttons through the mouse: a click is a release over the control wherever the press
// was; check boxes flip before their click arrives; a picture button's hover and press faces.
#include <functional>
#include <memory>
#include "check_button.h"
#include "check_button2.h"
#include "control_pictures.h"
#include "normal_text_button.h"
#include "png_button.h"
#include "skin_window_fixture.h"
#include "text_button.h"
#include "winhost/user_test.h"

namespace {

namespace test = winhost::user::test;

constexpr int kPageX = 100, kPageY = 100;
constexpr RECT kControl{200, 150, 230, 170};  // in the page
constexpr UINT kId = 2004;
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;

POINT OnControl() { return {kPageX + 215, kPageY + 160}; }
POINT OnPage() { return {kPageX + 50, kPageY + 50}; }

// Any of the five clickable controls, owned by the test.
struct Made {
    std::shared_ptr<void> owner;
    HWND window = nullptr;
};
using Maker = std::function<Made(HWND page)>;

template <class C, class... Extra>
Maker MakerOf(Extra... extra) {
    return [=](HWND page) {
        auto control = std::make_shared<C>();
        HWND window = control->Create(page, kControl, TEXT("control"), kStyle, 0, kId, extra...);
        return Made{control, window};
    };
}

struct ControlKind {
    const char* name;
    Maker make;
};

std::vector<ControlKind> Kinds() {
    return {
        {"CPngButton", MakerOf<CPngButton>(205)},
        {"CCheckButton", MakerOf<CCheckButton>(static_cast<LPCWSTR>(TEXT("已阅读并同意")))},
        {"CCheckButton2", MakerOf<CCheckButton2>(static_cast<LPCWSTR>(TEXT("开机启动")))},
        {"CTextButton", MakerOf<CTextButton>(static_cast<LPVOID>(nullptr))},
        {"CMyNormalTextButton", MakerOf<CMyNormalTextButton>(static_cast<LPVOID>(nullptr))},
    };
}

void Press(POINT at) {
    test::MouseMove(at.x, at.y);
    test::MouseDown();
    RunMessages();
}

void Release(POINT at) {
    test::MouseMove(at.x, at.y);
    RunMessages();
    test::MouseUp();
    RunMessages();
}

using ControlClickTest = SkinWindowTest;

TEST_F(ControlClickTest, AReleaseOverTheControlNotifiesWhereverThePressWas) {
    for (const ControlKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        CTestPageBase page;
        ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
        Made control = kind.make(page);
        ASSERT_NE(control.window, nullptr);
        RunMessages();

        Press(OnPage());
        Release(OnControl());
        EXPECT_EQ(page.clicks, std::vector<LPARAM>{kId});

        // The reverse: the page sees its own release at its point, and no notification.
        page.clicks.clear();
        Press(OnControl());
        Release(OnPage());
        for (LPARAM l : page.clicks) EXPECT_NE(l, static_cast<LPARAM>(kId));
        page.DestroyWindow();
    }
}

TEST_F(ControlClickTest, ACheckBoxReadsOneZeroOneAndFlipsBeforeItsClickArrives) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CCheckButton box;
    ASSERT_NE(box.Create(page, kControl, TEXT("checkButton"), kStyle, 0, kId, TEXT("已阅读并同意")), nullptr);
    page.watchChecked = &box.m_nChecked;
    RunMessages();
    POINT glyph{kPageX + 205, kPageY + 157};  // inside the glyph at (0,1) of the box
    std::vector<int> readings{box.m_nChecked};
    std::vector<uint32_t> glyphs{ScreenRgb(glyph.x, glyph.y)};
    for (int click = 0; click < 2; ++click) {
        test::Click(OnControl().x, OnControl().y);
        RunMessages();
        readings.push_back(box.m_nChecked);
        glyphs.push_back(ScreenRgb(glyph.x, glyph.y));
    }
    EXPECT_EQ(readings, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(page.checkedAtClick, (std::vector<int>{0, 1}));
    EXPECT_EQ(glyphs, (std::vector<uint32_t>{kGlyphChecked, kGlyphUnchecked, kGlyphChecked}));
}

TEST_F(ControlClickTest, HoverAndLeaveSwitchAPictureButtonsFace) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CPngButton button;
    ASSERT_NE(button.Create(page, kControl, TEXT("PngButton"), kStyle, 0, kId, 205), nullptr);
    RunMessages();
    POINT at = OnControl();
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonNormal);

    test::MouseMove(at.x, at.y);
    RunMessages();
    EXPECT_EQ(test::CurrentCursorId(), reinterpret_cast<UINT_PTR>(IDC_HAND));
    RunMessages(20);  // past the hover time (1 ms asked, 10 ms the timer minimum)
    EXPECT_EQ(button.m_nState, 1);
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonHover);

    test::MouseDown();  // the pressed look is the normal face
    RunMessages();
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonNormal);
    test::MouseUp();
    RunMessages();
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonHover);

    test::MouseMove(OnPage().x, OnPage().y);
    RunMessages(20);
    EXPECT_EQ(button.m_nState, 0);
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonNormal);
}

TEST_F(ControlClickTest, AStripWithoutAHoverFrameLeavesTheHoverFaceEmpty) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(kPageX, kPageY), nullptr);
    CPngButton button;
    // 60 pixels wide: frame 1 of a 60-wide strip starts at 60, past its end.
    RECT wide{200, 150, 260, 170};
    ASSERT_NE(button.Create(page, wide, TEXT("wide"), kStyle, 0, kId, 205), nullptr);
    RunMessages();
    POINT at{kPageX + 210, kPageY + 160};
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonNormal);
    test::MouseMove(at.x, at.y);
    RunMessages();
    RunMessages(20);
    EXPECT_EQ(button.m_nState, 1);
    // Face 1 is all white, keyed out: the screen keeps what it showed.
    EXPECT_EQ(ScreenRgb(at.x, at.y), kButtonNormal);
}

}  // namespace
