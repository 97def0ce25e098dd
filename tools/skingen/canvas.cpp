#include "canvas.h"
#include <algorithm>
#include <cmath>
#include <vector>

Colour Rgb(int r, int g, int b, float a) { return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Colour Mix(const Colour& a, const Colour& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shape RoundRect(float left, float top, float right, float bottom, float radius) {
    return [=](float x, float y) {
        float cx = (left + right) / 2, cy = (top + bottom) / 2;
        float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape Stroke(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - width / 2;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Outline(Shape shape, float width) {
    return [=](float x, float y) { return std::fabs(shape(x, y)) - width / 2; };
}

Paint Solid(const Colour& c) {
    return [=](float, float) { return c; };
}

Paint Vertical(float top, float bottom, const Colour& from, const Colour& to) {
    return [=](float, float y) { return Mix(from, to, (y - top) / (bottom - top)); };
}

Paint Horizontal(float left, float right, const Colour& from, const Colour& to) {
    return [=](float x, float) { return Mix(from, to, (x - left) / (right - left)); };
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<BYTE*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    SetBkMode(dc_, TRANSPARENT);
}

Canvas::~Canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

namespace {

void Over(BYTE* p, const Colour& c, float coverage) {
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    float keep = 1 - a;
    p[0] = static_cast<BYTE>(std::lround(std::clamp(c.b * a * 255 + p[0] * keep, 0.0f, 255.0f)));
    p[1] = static_cast<BYTE>(std::lround(std::clamp(c.g * a * 255 + p[1] * keep, 0.0f, 255.0f)));
    p[2] = static_cast<BYTE>(std::lround(std::clamp(c.r * a * 255 + p[2] * keep, 0.0f, 255.0f)));
    p[3] = static_cast<BYTE>(std::lround(std::clamp(a * 255 + p[3] * keep, 0.0f, 255.0f)));
}

}  // namespace

void Canvas::Fill(const Paint& paint) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            BYTE* p = Pixel(x, y);
            p[0] = p[1] = p[2] = p[3] = 0;
            Over(p, paint(x + 0.5f, y + 0.5f), 1.0f);
        }
}

void Canvas::Draw(const Shape& shape, const Paint& paint, float opacity) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float d = shape(x + 0.5f, y + 0.5f);
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage > 0) Over(Pixel(x, y), paint(x + 0.5f, y + 0.5f), coverage * opacity);
        }
}

SIZE Canvas::Text(const std::u16string& text, int pixelHeight, int weight, const Colour& colour, int x, int y,
                  LPCWSTR face) {
    HFONT font = CreateFontW(-pixelHeight, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ old = SelectObject(dc_, font);
    SetTextColor(dc_, RGB(std::lround(colour.r * 255), std::lround(colour.g * 255), std::lround(colour.b * 255)));
    TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc_, old);
    DeleteObject(font);
    return size;
}

SIZE Canvas::Measure(const std::u16string& text, int pixelHeight, int weight, LPCWSTR face) {
    HFONT font = CreateFontW(-pixelHeight, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ old = SelectObject(dc_, font);
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc_, old);
    DeleteObject(font);
    return size;
}

void Canvas::TextCentred(const std::u16string& text, int pixelHeight, int weight, const Colour& colour,
                         const RECT& box, float opacity, LPCWSTR face) {
    SIZE size = Measure(text, pixelHeight, weight, face);
    Canvas layer(width_, height_);
    int x = box.left + (box.right - box.left - size.cx) / 2;
    int y = box.top + (box.bottom - box.top - size.cy) / 2;
    layer.Text(text, pixelHeight, weight, colour, x, y, face);
    Blend(layer, 0, 0, opacity);
}

void Canvas::Blend(const Canvas& layer, int ox, int oy, float opacity) {
    for (int y = 0; y < layer.height_; ++y)
        for (int x = 0; x < layer.width_; ++x) {
            int tx = x + ox, ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const BYTE* s = layer.Pixel(x, y);
            BYTE* d = Pixel(tx, ty);
            float a = s[3] / 255.0f * opacity;
            for (int i = 0; i < 4; ++i)
                d[i] = static_cast<BYTE>(std::lround(std::clamp(s[i] * opacity + d[i] * (1 - a), 0.0f, 255.0f)));
        }
}

void Canvas::Blur(int radius) {
    if (radius <= 0) return;
    std::vector<float> buffer(static_cast<size_t>(width_) * height_ * 4), tmp(buffer.size());
    for (int i = 0; i < width_ * height_ * 4; ++i) buffer[i] = bits_[i];
    auto pass = [&](bool horizontal) {
        int n = horizontal ? width_ : height_, lines = horizontal ? height_ : width_;
        for (int line = 0; line < lines; ++line)
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < n; ++i) {
                    float sum = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        int j = std::clamp(i + k, 0, n - 1);
                        int x = horizontal ? j : line, y = horizontal ? line : j;
                        // Outside the canvas counts as transparent.
                        if (i + k < 0 || i + k >= n) continue;
                        sum += buffer[(static_cast<size_t>(y) * width_ + x) * 4 + c];
                    }
                    int x = horizontal ? i : line, y = horizontal ? line : i;
                    tmp[(static_cast<size_t>(y) * width_ + x) * 4 + c] = sum / (2 * radius + 1);
                }
        buffer.swap(tmp);
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    for (int i = 0; i < width_ * height_ * 4; ++i) bits_[i] = static_cast<BYTE>(std::lround(std::clamp(buffer[i], 0.0f, 255.0f)));
}

void Canvas::Tint(const Colour& colour) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            BYTE* p = Pixel(x, y);
            float a = p[3] / 255.0f;
            p[0] = static_cast<BYTE>(std::lround(colour.b * a * 255));
            p[1] = static_cast<BYTE>(std::lround(colour.g * a * 255));
            p[2] = static_cast<BYTE>(std::lround(colour.r * a * 255));
        }
}
