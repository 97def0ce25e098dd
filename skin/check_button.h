// CCheckButton: the agreement-style check box on light pages: glyph at (0,1), black label on
// white, painted keyed so the page shows around the label.
#pragma once

#include "check_button_base.h"

class CCheckButton : public CCheckButtonBase<CCheckButton> {
public:
    static constexpr COLORREF kFaceFill = RGB(255, 255, 255);
    static constexpr int kGlyphTop = 1;
    static constexpr bool kDarkLabel = false;
    static constexpr bool kPaintKeyed = true;
};
