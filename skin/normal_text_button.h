// CMyNormalTextButton: the refresh link of the license page viewer, "刷新" in SimSun, its face
// filled with the viewer's grey.
#pragma once

#include "skin_font.h"
#include "text_button_base.h"

class CMyNormalTextButton : public CTextButtonBase<CMyNormalTextButton> {
public:
    static constexpr COLORREF kFaceFill = RGB(237, 237, 237);
    static constexpr COLORREF kTextColour = kSkinAccentGreen;
    static LPCWSTR FontFace() { return SKIN_FONT_SONG; }
    static LPCWSTR Text() { return TEXT("刷新"); }
};
