// Fades on layered windows: 18 ticks setting exactly 0, 15, ..., 255 (in) or 255 ... 0 (out),
// paced at the system's 10 ms minimum for the 1 ms timers, and the timer stopped at the end.
#include "control_pictures.h"
#include "skin_window_fixture.h"
#include "winhost/user_test.h"

namespace {

namespace test = winhost::user::test;

std::vector<int> Ramp(int first, int step) {
    std::vector<int> alphas;
    for (int n = 0; n <= kFadeLastStep; ++n) alphas.push_back(first + step * n);
    return alphas;
}

using FadeTest = SkinWindowTest;

TEST_F(FadeTest, FadesSetEveryStepOnceAndStopTheirTimer) {
    struct Case {
        UINT_PTR timer;
        std::vector<int> alphas;
    } cases[] = {
        {kTimerFadeIn, Ramp(0, 15)},
        {kTimerFadeOut, Ramp(255, -15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        CTestPageBase page;
        ASSERT_NE(page.CreatePage(100, 100), nullptr);
        MakeWindowLayered(page);
        EXPECT_TRUE(page.GetExStyle() & WS_EX_LAYERED);
        page.m_nFadeStep = 7;  // whatever a previous fade left
        StartFade(page, page.m_nFadeStep, c.timer, kFadePeriod);
        EXPECT_EQ(page.m_nFadeStep, 0);
        EXPECT_EQ(test::TimerPeriod(page, c.timer), USER_TIMER_MINIMUM);
        // Nine ticks' worth of time at a time is no faster: one tick per period.
        RunMessages(9);
        EXPECT_TRUE(page.alphas.empty());
        for (int period = 0; period < 25; ++period) RunMessages(10);
        EXPECT_EQ(page.alphas, c.alphas);
        EXPECT_EQ(test::TimerPeriod(page, c.timer), 0u);
        page.DestroyWindow();
    }
}

TEST_F(FadeTest, ALayeredPageShowsNothingUntilItsFirstTick) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(100, 100, 550, 400, WS_EX_LAYERED), nullptr);
    POINT probe{100 + 300, 100 + 200};
    EXPECT_NE(ScreenRgb(probe.x, probe.y), PagePixel(300, 200));
    StartFade(page, page.m_nFadeStep, kTimerFadeIn, kFadePeriod);
    for (int period = 0; period < 20; ++period) RunMessages(10);
    EXPECT_EQ(page.alphas.back(), 255);
    EXPECT_EQ(ScreenRgb(probe.x, probe.y), PagePixel(300, 200));
}

TEST_F(FadeTest, TheFinishNoticeRampsTopAt153) {
    CTestPageBase page;
    ASSERT_NE(page.CreatePage(100, 100, 306, 93, WS_EX_LAYERED), nullptr);
    std::vector<int> in, out;
    int step = 0;
    bool ended = false;
    BYTE alpha = 0;
    while (!ended) {
        ended = FinishFadeInTick(page, step);
        ::GetLayeredWindowAttributes(page, nullptr, &alpha, nullptr);
        in.push_back(alpha);
    }
    step = 0;
    ended = false;
    while (!ended) {
        ended = FinishFadeOutTick(page, step);
        ::GetLayeredWindowAttributes(page, nullptr, &alpha, nullptr);
        out.push_back(alpha);
    }
    EXPECT_EQ(in, Ramp(0, 9));
    EXPECT_EQ(out, Ramp(153, -9));
}

}  // namespace
