#include "window_region.h"

namespace {

template <int N>
void ApplyPolygon(HWND window, const POINT (&points)[N]) {
    HRGN region = ::CreatePolygonRgn(points, N, WINDING);
    if (region && !::SetWindowRgn(window, region, FALSE)) ::DeleteObject(region);
}

}  // namespace

void ApplyBoxRegion(HWND window) {
    static const POINT octagon[] = {{0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147}};
    ApplyPolygon(window, octagon);
}

void ApplyFinishRegion(HWND window) {
    static const POINT octagon[] = {{0, 2}, {2, 0}, {304, 0}, {306, 2}, {306, 91}, {304, 93}, {2, 93}, {0, 91}};
    ApplyPolygon(window, octagon);
}
