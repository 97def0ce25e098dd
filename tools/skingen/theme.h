// The skin's look: colours and the pieces several pictures share.
#pragma once

#include <string>
#include "canvas.h"

namespace theme {

// The accent the installer's texts use, RGB(17,156,58), and its shades.
inline const Colour kAccent = Rgb(17, 156, 58);
inline const Colour kAccentLight = Rgb(46, 190, 88);
inline const Colour kAccentBright = Rgb(64, 206, 104);
inline const Colour kAccentDark = Rgb(11, 122, 43);
inline const Colour kBandTop = Rgb(17, 63, 39);
inline const Colour kBandBottom = Rgb(10, 43, 27);
inline const Colour kTrack = Rgb(7, 31, 19);
inline const Colour kWhite = Rgb(255, 255, 255);
inline const Colour kInk = Rgb(31, 45, 38);
inline const Colour kMuted = Rgb(107, 122, 113);
inline const Colour kLine = Rgb(201, 216, 206);
inline const Colour kNoticeBack = Rgb(17, 30, 38);  // the installed notice's check box fill
inline const Colour kDanger = Rgb(229, 72, 77);

// The product's mark: a green rounded square with a white "V" and a speed streak.
void DrawEmblem(Canvas& canvas, float x, float y, float size, bool onGreen = false);

struct ButtonStyle {
    Colour top, bottom;     // body gradient
    Colour text;
    Colour border;          // alpha 0: none
    float shadow;           // opacity of the soft shadow below
    Colour glow;            // shadow colour
};
ButtonStyle GreenButton(bool hover);
ButtonStyle PlainButton(bool hover);

// A rounded button filling `canvas` less a margin, with its word centred.
void DrawButton(Canvas& canvas, const std::u16string& word, int pixelHeight, const ButtonStyle& style, float margin,
                float radius);

// A strip of frames side by side, each drawn by `frame(canvas, index)` on a canvas of one frame.
template <typename F>
void DrawStrip(Canvas& strip, int frames, F frame) {
    int width = strip.Width() / frames;
    for (int k = 0; k < frames; ++k) {
        Canvas one(width, strip.Height());
        frame(one, k);
        strip.Blend(one, k * width, 0);
    }
}

}  // namespace theme
