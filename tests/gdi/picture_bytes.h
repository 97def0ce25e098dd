// Picture files made in memory for decoder tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

std::string PngRgba(int width, int height, const std::vector<Rgba>& pixels);
std::string PngRgb(int width, int height, const std::vector<Rgba>& pixels);
// An indexed PNG; with `transparency` the palette's alphas go into a tRNS chunk.
std::string PngPalette(int width, int height, const std::vector<Rgba>& palette, const std::vector<uint8_t>& indices,
                       bool transparency);
std::string PngGrey(int width, int height, const std::vector<uint8_t>& levels);
std::string Jpeg(int width, int height, const std::vector<Rgba>& pixels);
std::string Bmp24(int width, int height, const std::vector<Rgba>& pixels, bool topDown);
