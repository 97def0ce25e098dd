// Pictures decoded once per process. The first load of a resource picture decodes it and keeps the
// decoded pixels; every load hands out a copy of its own, since callers premultiply theirs in place.
// An entry is used only for the very bytes it was decoded from, so a library unloaded and another
// loaded in its place never gets the old pictures.
#pragma once

#include "image.h"

// Fills `image` with the picture of `bytes` (the resource `id` of type `type` in `module`),
// decoded now or copied from an earlier decode of the same resource. False (and an empty image)
// when the bytes do not decode.
bool LoadCachedPicture(CImage& image, HMODULE module, int id, LPCWSTR type, const void* bytes, DWORD size);

// How many decodes the cache has made (a copy handed out is no decode), for tests and benchmarks.
int CachedPictureDecodes();
