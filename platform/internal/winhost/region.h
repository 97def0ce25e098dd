// A region of pixels (pixman) with value semantics: what GDI's region objects hold and what the
// window manager composes and clips with.
#pragma once

#include <pixman.h>
#include <vector>
#include "winhost/wintypes.h"

namespace winhost::gdi {

// A pixman region with value semantics.
class Region {
public:
    Region() { pixman_region32_init(&r_); }
    explicit Region(const RECT& rect);
    Region(const Region& other);
    Region& operator=(const Region& other);
    ~Region() { pixman_region32_fini(&r_); }

    pixman_region32_t* get() { return &r_; }
    const pixman_region32_t* get() const { return &r_; }
    void Intersect(const Region& other);
    void Unite(const Region& other);
    void Subtract(const Region& other);
    void Translate(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
    bool Contains(int x, int y) const;
    bool Empty() const;
    RECT Bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Complexity() const;
    std::vector<RECT> Rects() const;

private:
    pixman_region32_t r_;
};

}  // namespace winhost::gdi
