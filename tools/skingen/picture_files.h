// Writing canvases as the picture files the skin's resources hold.
#pragma once

#include <string>
#include "canvas.h"

// RGBA PNG with straight alpha.
void WritePngRgba(const Canvas& canvas, const std::string& path);
// RGB PNG of an opaque canvas.
void WritePngRgb(const Canvas& canvas, const std::string& path);
// Indexed PNG with a transparency chunk; colours are reduced until they fit a 256-entry palette.
void WritePngPalette(const Canvas& canvas, const std::string& path);
void WriteJpeg(const Canvas& canvas, const std::string& path, int quality);
// 24-bit bottom-up BMP of an opaque canvas.
void WriteBmp24(const Canvas& canvas, const std::string& path);
// An icon file with one image per canvas: 32-bit DIB entries, PNG for 256 pixels.
void WriteIcon(const std::vector<const Canvas*>& sizes, const std::string& path);
