#include "theme.h"
#include <algorithm>

namespace theme {

void DrawEmblem(Canvas& c, float x, float y, float size, bool onGreen) {
    float r = size * 0.24f;
    Shape body = RoundRect(x, y, x + size, y + size, r);
    if (onGreen) {
        c.Draw(body, Solid(kWhite));
    } else {
        c.Draw(body, Vertical(y, y + size, kAccentBright, kAccentDark));
        // A soft light over the upper half.
        c.Draw(RoundRect(x + size * 0.06f, y + size * 0.05f, x + size * 0.94f, y + size * 0.5f, r * 0.8f),
               Vertical(y, y + size * 0.5f, Rgb(255, 255, 255, 0.28f), Rgb(255, 255, 255, 0.02f)));
    }
    Colour mark = onGreen ? kAccent : kWhite;
    float w = size * 0.13f;
    Shape v = Union(Stroke(x + size * 0.27f, y + size * 0.30f, x + size * 0.50f, y + size * 0.72f, w),
                    Stroke(x + size * 0.50f, y + size * 0.72f, x + size * 0.75f, y + size * 0.27f, w));
    c.Draw(v, Solid(mark));
    // The streak behind the mark: speed.
    c.Draw(Stroke(x + size * 0.16f, y + size * 0.46f, x + size * 0.30f, y + size * 0.46f, w * 0.55f), Solid(mark), 0.7f);
}

ButtonStyle GreenButton(bool hover) {
    if (hover) return ButtonStyle{Rgb(72, 214, 112), Rgb(20, 168, 66), kWhite, Rgb(0, 0, 0, 0), 0.55f, Rgb(17, 156, 58)};
    return ButtonStyle{Rgb(44, 186, 84), Rgb(13, 138, 49), kWhite, Rgb(0, 0, 0, 0), 0.35f, Rgb(10, 80, 35)};
}

ButtonStyle PlainButton(bool hover) {
    if (hover) return ButtonStyle{Rgb(244, 250, 246), Rgb(230, 242, 234), kAccentDark, Rgb(17, 156, 58), 0.0f, kInk};
    return ButtonStyle{Rgb(255, 255, 255), Rgb(243, 246, 244), Rgb(80, 94, 86), Rgb(190, 204, 195), 0.0f, kInk};
}

void DrawButton(Canvas& c, const std::u16string& word, int pixelHeight, const ButtonStyle& s, float margin,
                float radius) {
    float left = margin, top = margin * 0.6f, right = c.Width() - margin, bottom = c.Height() - margin * 1.4f;
    if (s.shadow > 0) {
        Canvas shadow(c.Width(), c.Height());
        shadow.Draw(RoundRect(left, top + 2, right, bottom + 2, radius), Solid(s.glow));
        shadow.Blur(static_cast<int>(margin / 2.5f) + 1);
        c.Blend(shadow, 0, 0, s.shadow);
    }
    Shape body = RoundRect(left, top, right, bottom, radius);
    c.Draw(body, Vertical(top, bottom, s.top, s.bottom));
    // Gloss on the upper half.
    float mid = (top + bottom) / 2;
    Shape upper = [=](float x, float y) { return std::max(body(x, y), y - mid); };
    c.Draw(upper, Vertical(top, mid, Rgb(255, 255, 255, 0.22f), Rgb(255, 255, 255, 0.04f)));
    if (s.border.a > 0) c.Draw(Outline(RoundRect(left + 0.5f, top + 0.5f, right - 0.5f, bottom - 0.5f, radius), 1.0f), Solid(s.border));
    RECT box{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    c.TextCentred(word, pixelHeight, FW_BOLD, s.text, box);
}

}  // namespace theme
