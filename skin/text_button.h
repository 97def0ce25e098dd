// CTextButton: the license link of the welcome page, "许可协议" in green on white.
#pragma once

#include "skin_font.h"
#include "text_button_base.h"

class CTextButton : public CTextButtonBase<CTextButton> {
public:
    static constexpr COLORREF kFaceFill = RGB(255, 255, 255);
    static constexpr COLORREF kTextColour = RGB(90, 160, 90);
    static LPCWSTR FontFace() { return SKIN_FONT_YAHEI; }
    static LPCWSTR Text() { return TEXT("许可协议"); }
};
