// Pictures compiled into the executable as resources, and the one pixel operation the skin does
// itself: premultiplying alpha.
#pragma once

#include "image.h"

// Fills `image` from the resource (`id`, `type`) of the executable. What the image held is released
// first. False when there is no such resource or it cannot be loaded; callers test the image.
bool LoadResourceImage(CImage& image, int id, LPCWSTR type);
// The same from the resources of `module` (null: the executable).
bool LoadResourceImage(CImage& image, HMODULE module, int id, LPCWSTR type);

// Multiplies the colours of an image with an alpha channel by its alpha, in place. With
// `protectWhite` an opaque white pixel becomes (254, 255, 255) in B, G, R so that a face painted
// keyed on white still draws it. Images without alpha are left as they are.
void PremultiplyAlpha(CImage& image, bool protectWhite);
