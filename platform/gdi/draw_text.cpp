// DrawTextW: text in a rectangle, single line or broken into lines at line breaks (and, with
// DT_WORDBREAK, between words), aligned and clipped to the rectangle, with '&' prefixes.
#include <algorithm>
#include <string>
#include "text_run.h"

using namespace winhost::gdi;

namespace {

struct Line {
    std::u16string text;
    int underline = -1;  // index in `text` of the prefixed character, or -1
};

// Removes '&' prefixes: "&x" underlines x, "&&" stands for '&'.
Line StripPrefixes(std::u16string_view text, bool keepUnderline) {
    Line out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && keepUnderline) out.underline = static_cast<int>(out.text.size());
        } else if (text[i] == u'&') {
            continue;
        }
        out.text.push_back(text[i]);
    }
    return out;
}

bool IsWide(char16_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xFF61 && c <= 0xFF9F); }

// Splits one line where it grows wider than `width`: after blanks, or between wide characters.
// A word wider than the rectangle stays whole.
std::vector<Line> Wrap(FontFace& face, const Line& line, int width) {
    std::vector<Line> out;
    size_t start = 0;
    while (start < line.text.size()) {
        int pen = 0;
        size_t breakAt = std::u16string::npos, i = start;
        for (; i < line.text.size(); ++i) {
            char16_t c = line.text[i];
            if (i > start && (c == u' ' || IsWide(c) || IsWide(line.text[i - 1]))) breakAt = i;
            pen += face.GlyphOf(c).advance;
            if (pen > width && c != u' ' && breakAt != std::u16string::npos) break;
        }
        size_t end = i < line.text.size() ? breakAt : line.text.size();
        Line part;
        part.text = line.text.substr(start, end - start);
        while (!part.text.empty() && part.text.back() == u' ') part.text.pop_back();
        if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(end))
            part.underline = line.underline - static_cast<int>(start);
        out.push_back(std::move(part));
        start = end;
        while (start < line.text.size() && line.text[start] == u' ') ++start;
    }
    if (out.empty()) out.push_back(Line{});
    return out;
}

}  // namespace

extern "C" int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto dc = FindDC(hdc);
    if (!dc || !rect || (!text && count != 0)) return Fail(ERROR_INVALID_PARAMETER, 0);
    if (count < 0) count = text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
    std::u16string_view all(text ? text : u"", static_cast<size_t>(count));
    bool prefixes = !(format & DT_NOPREFIX);
    bool showUnderline = !(format & (DT_HIDEPREFIX | DT_PREFIXONLY));

    std::lock_guard lock(FontMutex());
    auto face = FaceOf(*dc);
    int rectWidth = rect->right - rect->left;

    std::vector<Line> lines;
    auto addLine = [&](std::u16string_view piece) {
        Line line = prefixes ? StripPrefixes(piece, showUnderline) : Line{std::u16string(piece), -1};
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (auto& part : Wrap(*face, line, rectWidth)) lines.push_back(std::move(part));
        } else {
            lines.push_back(std::move(line));
        }
    };
    if (format & DT_SINGLELINE) {
        std::u16string joined;
        for (char16_t c : all)
            if (c != u'\r' && c != u'\n') joined.push_back(c);
        addLine(joined);
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i == all.size() || all[i] == u'\r' || all[i] == u'\n') {
                addLine(all.substr(start, i - start));
                if (i + 1 < all.size() && all[i] == u'\r' && all[i + 1] == u'\n') ++i;
                start = i + 1;
            }
        }
    }

    int lineHeight = face->Height();
    int total = lineHeight * static_cast<int>(lines.size());
    std::vector<TextRun> runs;
    int widest = 0;
    for (const auto& line : lines) {
        runs.push_back(LayoutRun(*face, line.text.data(), static_cast<int>(line.text.size())));
        widest = std::max(widest, runs.back().width);
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    Painter painter(*dc);
    if (!painter.Ok()) return 0;
    if (!(format & DT_NOCLIP)) painter.IntersectClip(*rect);
    for (size_t i = 0; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (rectWidth - run.width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - run.width;
        int y = top + lineHeight * static_cast<int>(i);
        if (dc->bkMode == OPAQUE) painter.Fill(RECT{left, y, left + run.width, y + lineHeight}, dc->bkColor);
        PaintRun(painter, *face, run, left, y, dc->textColor);
        int u = lines[i].underline;
        if (u >= 0 && u < static_cast<int>(run.x.size())) {
            int x0 = left + run.x[u];
            int x1 = u + 1 < static_cast<int>(run.x.size()) ? left + run.x[u + 1] : left + run.width;
            int uy = y + face->ascent + std::max(1, face->descent / 3);
            painter.Fill(RECT{x0, uy, x1, uy + 1}, dc->textColor);
        }
    }
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top + total - rect->top : total;
}
