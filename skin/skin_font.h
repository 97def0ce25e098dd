// The skin's fonts and colours.
#pragma once

#include "win32.h"

#define SKIN_FONT_YAHEI TEXT("微软雅黑")
#define SKIN_FONT_SONG TEXT("宋体")
constexpr COLORREF kSkinAccentGreen = RGB(17, 156, 58);

// A font of `pixelHeight` pixels character height (passed to CreateFontW as its negative), the
// given weight (0 for the default) and face; everything else at its default. The caller deletes it.
HFONT CreateSkinFont(int pixelHeight, int weight = 0, LPCWSTR face = SKIN_FONT_YAHEI);
