// Regions: rectangle sets kept as pixman regions, polygon regions scan-converted at pixel centres.
#include <algorithm>
#include <cmath>
#include "gdi_internal.h"

namespace winhost::gdi {

Region::Region(const RECT& rect) {
    if (rect.right > rect.left && rect.bottom > rect.top)
        pixman_region32_init_rect(&r_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    else
        pixman_region32_init(&r_);
}

Region::Region(const Region& other) {
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&other.r_));
}

Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&other.r_));
    return *this;
}

void Region::Intersect(const Region& other) {
    pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&other.r_));
}

void Region::Unite(const Region& other) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&other.r_)); }

void Region::Subtract(const Region& other) {
    pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t*>(&other.r_));
}

bool Region::Contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}

bool Region::Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }

RECT Region::Bounds() const {
    if (Empty()) return RECT{0, 0, 0, 0};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    return RECT{b->x1, b->y1, b->x2, b->y2};
}

int Region::Complexity() const {
    if (Empty()) return NULLREGION;
    return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> Region::Rects() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &n);
    std::vector<RECT> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

namespace {

// Pixel rows of a polygon: a pixel belongs to the region when its centre lies inside the outline
// under the fill rule, so the right and bottom edges of a rectangle stay outside as in GDI.
Region ScanPolygon(const POINT* points, int count, int fillMode) {
    struct Crossing {
        double x;
        int dir;
    };
    LONG top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    std::vector<pixman_box32_t> boxes;
    std::vector<Crossing> crossings;
    for (LONG y = top; y < bottom; ++y) {
        double cy = y + 0.5;
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            if (a.y == b.y) continue;
            bool down = b.y > a.y;
            double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
            if (cy < y0 || cy >= y1) continue;
            double t = (cy - a.y) / double(b.y - a.y);
            crossings.push_back({a.x + t * (b.x - a.x), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += fillMode == WINDING ? crossings[i].dir : 1;
            bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            // Pixels whose centre x + 0.5 lies in [left, right).
            int x0 = static_cast<int>(std::ceil(crossings[i].x - 0.5));
            int x1 = static_cast<int>(std::ceil(crossings[i + 1].x - 0.5));
            if (x1 > x0) boxes.push_back(pixman_box32_t{x0, y, x1, y + 1});
        }
    }
    Region region;
    for (const auto& b : boxes) {
        Region row(RECT{b.x1, b.y1, b.x2, b.y2});
        region.Unite(row);
    }
    return region;
}

HRGN AddRegion(Region region) {
    auto object = std::make_shared<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(AddObject(object));
}

}  // namespace
}  // namespace winhost::gdi

using namespace winhost::gdi;

extern "C" HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    // GDI normalises swapped corners.
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return AddRegion(Region(r));
}

extern "C" HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING))
        return Fail(ERROR_INVALID_PARAMETER, static_cast<HRGN>(nullptr));
    return AddRegion(ScanPolygon(points, count, fillMode));
}

extern "C" int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto d = FindObjectAs<RegionObject>(dest, OBJ_REGION);
    auto a = FindObjectAs<RegionObject>(src1, OBJ_REGION);
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return Fail(ERROR_INVALID_PARAMETER, ERROR);
    std::shared_ptr<RegionObject> b;
    if (mode != RGN_COPY) {
        b = FindObjectAs<RegionObject>(src2, OBJ_REGION);
        if (!b) return Fail(ERROR_INVALID_PARAMETER, ERROR);
    }
    Region result = a->region;
    switch (mode) {
        case RGN_AND: result.Intersect(b->region); break;
        case RGN_OR: result.Unite(b->region); break;
        case RGN_DIFF: result.Subtract(b->region); break;
        case RGN_XOR: {
            Region both = a->region;
            both.Intersect(b->region);
            result.Unite(b->region);
            result.Subtract(both);
            break;
        }
        default: break;
    }
    d->region = result;
    return d->region.Complexity();
}

extern "C" BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
    auto r = FindObjectAs<RegionObject>(region, OBJ_REGION);
    return r && r->region.Contains(x, y);
}

extern "C" int WINAPI GetRgnBox(HRGN region, LPRECT rect) {
    auto r = FindObjectAs<RegionObject>(region, OBJ_REGION);
    if (!r || !rect) return ERROR;
    *rect = r->region.Bounds();
    return r->region.Complexity();
}

extern "C" BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    auto ra = FindObjectAs<RegionObject>(a, OBJ_REGION);
    auto rb = FindObjectAs<RegionObject>(b, OBJ_REGION);
    if (!ra || !rb) return FALSE;
    return pixman_region32_equal(ra->region.get(), rb->region.get()) ? TRUE : FALSE;
}

namespace winhost::gdi {

std::optional<Region> RegionOfHandle(HRGN handle) {
    auto r = FindObjectAs<RegionObject>(handle, OBJ_REGION);
    if (!r) return std::nullopt;
    return r->region;
}

bool SetRegionOfHandle(HRGN handle, const Region& pixels) {
    auto r = FindObjectAs<RegionObject>(handle, OBJ_REGION);
    if (!r) return false;
    r->region = pixels;
    return true;
}

}  // namespace winhost::gdi
