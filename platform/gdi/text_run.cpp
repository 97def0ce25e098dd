// Laying out and drawing a line of text: glyph coverage composited over the destination in the
// text colour.
#include "text_run.h"

namespace winhost::gdi {

TextRun LayoutRun(FontFace& face, const WCHAR* text, int count, const INT* dx) {
    TextRun run;
    int pen = 0;
    for (int i = 0; i < count; ++i) {
        char32_t cp = text[i];
        int units = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        run.codePoints.push_back(cp);
        run.x.push_back(pen);
        pen += dx ? dx[i] : face.GlyphOf(cp).advance;
        i += units - 1;
    }
    run.width = pen;
    return run;
}

void PaintRun(Painter& painter, FontFace& face, const TextRun& run, int left, int top, COLORREF color) {
    if (!painter.Ok()) return;
    pixman_color_t c = PixmanColor(color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    int baseline = top + face.ascent;
    for (size_t i = 0; i < run.codePoints.size(); ++i) {
        const Glyph& g = face.GlyphOf(run.codePoints[i]);
        if (g.width == 0 || g.height == 0) continue;
        pixman_image_t* mask = pixman_image_create_bits(
            PIXMAN_a8, g.width, g.height, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(g.coverage.data())),
            g.stride);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, painter.Image(), 0, 0, 0, 0,
                                 painter.DeviceX(left + run.x[i] + g.left), painter.DeviceY(baseline - g.top),
                                 g.width, g.height);
        pixman_image_unref(mask);
    }
    pixman_image_unref(solid);
    int thickness = std::max(1, face.em / 14);
    if (face.underline) {
        int y = baseline + std::max(1, face.descent / 3);
        painter.Fill(RECT{left, y, left + run.width, y + thickness}, color);
    }
    if (face.strikeOut) {
        int y = baseline - face.ascent * 3 / 10;
        painter.Fill(RECT{left, y, left + run.width, y + thickness}, color);
    }
}

}  // namespace winhost::gdi
