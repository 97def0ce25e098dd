// CCheckButton2: the check box on dark panels: glyph at (0,3), light grey label over a dark fill,
// painted opaque.
#pragma once

#include "check_button_base.h"

class CCheckButton2 : public CCheckButtonBase<CCheckButton2> {
public:
    static constexpr COLORREF kFaceFill = RGB(17, 30, 38);
    static constexpr int kGlyphTop = 3;
    static constexpr bool kDarkLabel = true;
    static constexpr bool kPaintKeyed = false;
};
