// Polygon and rectangle regions, hit tests and combinations.
#include "gdi_fixture.h"

namespace {

// The message box's octagon: top corners cut by 2 pixels, bottom corners by 3.
HRGN BoxOctagon() {
    const POINT points[] = {{0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147}};
    return CreatePolygonRgn(points, 8, WINDING);
}

}  // namespace

TEST(PolygonRegion, CutCornersAreOutside) {
    HRGN region = BoxOctagon();
    ASSERT_NE(region, nullptr);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, false},   {2, 0, true},     {0, 2, true},    {299, 0, false}, {299, 2, true},
        {299, 149, false}, {0, 149, false}, {3, 149, true}, {150, 75, true}, {300, 75, false}, {150, 150, false},
        {-1, 75, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PtInRegion(region, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 300);
    EXPECT_EQ(box.bottom, 150);
    DeleteObject(region);
}

TEST(PolygonRegion, ARectangleOutlineEqualsTheRectangleRegion) {
    const POINT points[] = {{2, 3}, {12, 3}, {12, 8}, {2, 8}};
    HRGN polygon = CreatePolygonRgn(points, 4, ALTERNATE);
    HRGN rect = CreateRectRgn(2, 3, 12, 8);
    EXPECT_TRUE(EqualRgn(polygon, rect));
    RECT box;
    EXPECT_EQ(GetRgnBox(polygon, &box), SIMPLEREGION);
    DeleteObject(polygon);
    DeleteObject(rect);
}

TEST(PolygonRegion, FillModeDecidesOverlaps) {
    // A square traced twice in the same direction: winding 2 inside, which ALTERNATE counts as out.
    const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    HRGN winding = CreatePolygonRgn(points, 8, WINDING);
    HRGN alternate = CreatePolygonRgn(points, 8, ALTERNATE);
    EXPECT_TRUE(PtInRegion(winding, 5, 5));
    EXPECT_FALSE(PtInRegion(alternate, 5, 5));
    EXPECT_EQ(CreatePolygonRgn(points, 8, 3), nullptr);
    DeleteObject(winding);
    DeleteObject(alternate);
}

TEST(CombineRgn, CombinesByMode) {
    struct Case {
        int mode;
        int type;
        bool at1, at5, at9;  // points (1,1), (5,5), (9,9)
    } cases[] = {
        {RGN_AND, SIMPLEREGION, false, true, false}, {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_DIFF, COMPLEXREGION, true, false, false}, {RGN_XOR, COMPLEXREGION, true, false, true},
        {RGN_COPY, SIMPLEREGION, true, true, false},
    };
    for (const auto& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 7, 7);
        HRGN b = CreateRectRgn(3, 3, 10, 10);
        HRGN dest = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.type) << c.mode;
        EXPECT_EQ(PtInRegion(dest, 1, 1) != 0, c.at1) << c.mode;
        EXPECT_EQ(PtInRegion(dest, 5, 5) != 0, c.at5) << c.mode;
        EXPECT_EQ(PtInRegion(dest, 9, 9) != 0, c.at9) << c.mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(dest);
    }
}

TEST(CombineRgn, EmptyResultAndBadArguments) {
    HRGN a = CreateRectRgn(0, 0, 2, 2);
    HRGN b = CreateRectRgn(5, 5, 6, 6);
    HRGN dest = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dest, a, b, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(dest, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(dest, a, nullptr, RGN_OR), ERROR);
    // The destination may be one of the sources.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(a, 5, 5));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(dest);
}
