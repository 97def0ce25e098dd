#include <gtest/gtest.h>
#include "input_events.h"

using winhost::webbrowser::CharacterInput;
using winhost::webbrowser::KeyEventFor;
using winhost::webbrowser::MouseEventFor;

TEST(InputEvents, MouseMessagesBecomePageMouseEventsAtTheSamePoint) {
    struct Case {
        UINT message;
        WPARAM wParam;
        const char* type;
        const char* button;
        int clickCount;
    } cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, "mousePressed", "left", 1},
        {WM_LBUTTONUP, 0, "mouseReleased", "left", 1},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, "mousePressed", "left", 2},
        {WM_RBUTTONDOWN, MK_RBUTTON, "mousePressed", "right", 1},
        {WM_MOUSEMOVE, MK_LBUTTON, "mouseMoved", "left", -1},
        {WM_MOUSEMOVE, 0, "mouseMoved", "none", -1},
    };
    for (const Case& c : cases) {
        auto event = MouseEventFor(c.message, c.wParam, MAKELPARAM(225, 170));
        ASSERT_TRUE(event) << c.message;
        EXPECT_EQ((*event)["type"], c.type);
        EXPECT_EQ((*event)["button"], c.button);
        EXPECT_EQ((*event)["x"], 225);
        EXPECT_EQ((*event)["y"], 170);
        if (c.clickCount > 0) {
            EXPECT_EQ((*event)["clickCount"], c.clickCount);
        }
    }
    // Points left of or above the window stay negative.
    auto outside = MouseEventFor(WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7));
    ASSERT_TRUE(outside);
    EXPECT_EQ((*outside)["x"], -5);
    EXPECT_EQ((*outside)["y"], -7);
    EXPECT_FALSE(MouseEventFor(WM_PAINT, 0, 0));
}

TEST(InputEvents, KeysThatTypeNoCharacterBecomeKeyEvents) {
    auto enter = KeyEventFor(WM_KEYDOWN, VK_RETURN);
    ASSERT_TRUE(enter);
    EXPECT_EQ((*enter)["type"], "keyDown");
    EXPECT_EQ((*enter)["key"], "Enter");
    EXPECT_EQ((*enter)["text"], "\r");
    auto back = KeyEventFor(WM_KEYDOWN, VK_BACK);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["type"], "rawKeyDown");
    EXPECT_EQ((*back)["windowsVirtualKeyCode"], VK_BACK);
    EXPECT_FALSE(back->contains("text"));
    auto up = KeyEventFor(WM_KEYUP, VK_LEFT);
    ASSERT_TRUE(up);
    EXPECT_EQ((*up)["type"], "keyUp");
    EXPECT_EQ((*up)["key"], "ArrowLeft");
    // Letters arrive as characters (WM_CHAR), not as key events.
    EXPECT_FALSE(KeyEventFor(WM_KEYDOWN, 'A'));
    EXPECT_FALSE(KeyEventFor(WM_CHAR, VK_RETURN));
}

TEST(InputEvents, CharactersBecomeTextSurrogatePairsWhole) {
    CharacterInput input;
    EXPECT_EQ(input.Take(TEXT('a')), "a");
    EXPECT_EQ(input.Take(0x4E2D), "中");
    // U+1F600 as two units: nothing until the pair is complete.
    EXPECT_FALSE(input.Take(0xD83D));
    EXPECT_EQ(input.Take(0xDE00), "\xF0\x9F\x98\x80");
    // A low surrogate alone, and control characters, type nothing.
    EXPECT_FALSE(input.Take(0xDE00));
    EXPECT_FALSE(input.Take(0x0D));
    EXPECT_FALSE(input.Take(0x08));
}
