// The pictures the control tests draw from, made at start-up under the skin's real ids with plain
// colours, so a pixel on the screen tells which picture (and which frame) it came from.
#pragma once

#include <cstdint>

// Picture 201, the page background: red = x, green = y (both mod 256), blue 90.
uint32_t PagePixel(int x, int y);  // 0x00RRGGBB

constexpr uint32_t kButtonNormal = 0xDC0000;  // frame 0 of strip 205
constexpr uint32_t kButtonHover = 0x0000DC;   // frame 1
constexpr uint32_t kGlyphUnchecked = 0x808080;  // frame 0 of glyph strip 208
constexpr uint32_t kGlyphChecked = 0x00A000;    // frame 1
constexpr uint32_t kBarFill = 0x00C800;         // 219
constexpr uint32_t kBarHead[3] = {0xC80000, 0xC800C8, 0xC8C800};  // 221, 222, 223
constexpr uint32_t kBoxColour = 0x1E3C5A;       // 215, opaque
// 227: 40 x 20, white at alpha 128 everywhere.
