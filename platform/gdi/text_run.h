// A line of text laid out in one font: glyph origins left to right, no shaping or kerning.
#pragma once

#include <vector>
#include "font_face.h"

namespace winhost::gdi {

struct TextRun {
    std::vector<char32_t> codePoints;
    std::vector<int> x;  // origin of each glyph from the run's left edge
    int width = 0;
};

// Lays out `count` UTF-16 units; `dx`, when given, holds each unit's advance as ExtTextOutW takes
// it. Call with FontMutex() held.
TextRun LayoutRun(FontFace& face, const WCHAR* text, int count, const INT* dx = nullptr);

// Draws a laid-out run with its cell's top-left corner at (left, top), in DC coordinates.
void PaintRun(Painter& painter, FontFace& face, const TextRun& run, int left, int top, COLORREF color);

}  // namespace winhost::gdi
