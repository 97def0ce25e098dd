// The test program's own resources: pictures of type "PNG" made at start-up.
#pragma once

enum TestPictureId {
    kRgbaStrip = 901,   // 4 x 2 RGBA strip: frame 0 (x 0-1) and frame 1 (x 2-3)
    kJpegUnderPng = 902,  // a JPEG stored under "PNG"
    kGarbage = 903,     // bytes that are no picture
    kPalette = 904,     // 3 x 1 opaque palette PNG: 8 bits with a colour table
    kMissing = 999,     // no such resource
};
