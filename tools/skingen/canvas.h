// A drawing surface for the skin's pictures: premultiplied 32-bit pixels in a top-down DIB section,
// anti-aliased shapes given as signed distance functions, gradients, and text through GDI.
#pragma once

#include <functional>
#include <string>
#include "win32.h"

struct Colour {
    float r, g, b, a;  // straight, 0..1
};
Colour Rgb(int r, int g, int b, float a = 1.0f);
Colour Mix(const Colour& a, const Colour& b, float t);

// Signed distance from a point to a shape's outline: negative inside.
using Shape = std::function<float(float x, float y)>;
// Colour at a point.
using Paint = std::function<Colour(float x, float y)>;

Shape RoundRect(float left, float top, float right, float bottom, float radius);
Shape Circle(float cx, float cy, float radius);
// A line from a to b with round ends, `width` thick.
Shape Stroke(float ax, float ay, float bx, float by, float width);
Shape Union(Shape a, Shape b);
// The ring `width` wide along a shape's outline.
Shape Outline(Shape shape, float width);

Paint Solid(const Colour& c);
Paint Vertical(float top, float bottom, const Colour& from, const Colour& to);
Paint Horizontal(float left, float right, const Colour& from, const Colour& to);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    HDC Dc() const { return dc_; }
    // Premultiplied B, G, R, A of pixel (x, y).
    BYTE* Pixel(int x, int y) const { return bits_ + (static_cast<size_t>(y) * width_ + x) * 4; }

    void Fill(const Paint& paint);
    // Source-over of the paint through the shape's coverage, scaled by `opacity`.
    void Draw(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    // Text in an opaque colour with its cell's top-left at (x, y); returns the cell size.
    SIZE Text(const std::u16string& text, int pixelHeight, int weight, const Colour& colour, int x, int y,
              LPCWSTR face = TEXT("微软雅黑"));
    SIZE Measure(const std::u16string& text, int pixelHeight, int weight, LPCWSTR face = TEXT("微软雅黑"));
    // Text centred in a rectangle, drawn through a scratch layer so it may be translucent.
    void TextCentred(const std::u16string& text, int pixelHeight, int weight, const Colour& colour, const RECT& box,
                     float opacity = 1.0f, LPCWSTR face = TEXT("微软雅黑"));
    // Another canvas laid over this one at (x, y).
    void Blend(const Canvas& layer, int x, int y, float opacity = 1.0f);
    // Box blur of all four channels, three passes.
    void Blur(int radius);
    // Every pixel recoloured, keeping its alpha (for shadows and glows).
    void Tint(const Colour& colour);

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    BYTE* bits_ = nullptr;
};
