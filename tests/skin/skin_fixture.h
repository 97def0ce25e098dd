// Helpers for the skin's tests: pictures decoded from bytes and pixels of DCs.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include "image.h"

void LoadBytes(CImage& image, const std::string& bytes);
// Pixel (x, y) of the image as B, G, R, A bytes packed 0xAARRGGBB.
uint32_t ImagePixel(const CImage& image, int x, int y);
// RGB of a DC's pixel as 0xRRGGBB.
uint32_t DcRgb(HDC dc, int x, int y);
