// DIB sections and device bitmaps: layout, descriptions, selection rules.
#include "gdi_fixture.h"

TEST(DibSection, BottomUpBitsStartWithTheBottomRow) {
    TestCanvas canvas(3, 2, 32, /*bottomUp=*/true);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    // The first bytes of the bits are the bottom row: what GetPixel sees at y = 1.
    auto* first = static_cast<uint32_t*>(ds.dsBm.bmBits);
    first[0] = 0x00112233;
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 1), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(0, 0, 0));
}

TEST(DibSection, TopDownBitsStartWithTheTopRow) {
    TestCanvas canvas(2, 2, 32, /*bottomUp=*/false);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBmih.biHeight, -2);
    static_cast<uint32_t*>(ds.dsBm.bmBits)[0] = 0x00AABBCC;
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(0xAA, 0xBB, 0xCC));
}

TEST(DibSection, RowsOf24BitPixelsArePaddedToFourBytes) {
    TestCanvas canvas(3, 2, 24, true);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidthBytes, 12);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    canvas.Set(2, 0, 0xFF010203);
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 0), RGB(1, 2, 3));
}

TEST(DibSection, RefusesWhatItCannotHold) {
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD compression;
    } cases[] = {{0, 4, 32, BI_RGB}, {4, 0, 32, BI_RGB}, {4, 4, 16, BI_RGB}, {4, 4, 32, 1 /* BI_RLE8 */}};
    for (const auto& c : cases) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height << " " << c.bits;
        EXPECT_EQ(bits, nullptr);
    }
}

TEST(CompatibleBitmap, IsADeviceBitmapOfTheScreenDepth) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 5, 3);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    DIBSECTION ds{};
    // A device bitmap describes itself as BITMAP only, without bits.
    EXPECT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(BITMAP)));
    ASSERT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(SelectObject, ABitmapLivesInOneDcAtATimeAndCannotBeDeletedThere) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ old = SelectObject(a, bitmap);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(a, old), static_cast<HGDIOBJ>(bitmap));
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    DeleteDC(a);
}

TEST(SelectObject, ReturnsThePreviousObjectOfEachKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, TEXT("Arial"));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), static_cast<HGDIOBJ>(brush));
    HGDIOBJ oldFont = SelectObject(dc, font);
    EXPECT_EQ(GetObjectType(oldFont), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(SelectObject(dc, oldFont), static_cast<HGDIOBJ>(font));
    EXPECT_EQ(SelectObject(dc, oldBrush), static_cast<HGDIOBJ>(brush));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(SelectObject(dc, brush), nullptr);  // deleted handle
    DeleteDC(dc);
}

TEST(StockObjects, AreSharedAndSurviveDeletion) {
    struct Case {
        int index;
        DWORD type;
    } cases[] = {{WHITE_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},
                 {BLACK_PEN, OBJ_PEN},     {NULL_PEN, OBJ_PEN},     {DEFAULT_GUI_FONT, OBJ_FONT}};
    for (const auto& c : cases) {
        HGDIOBJ stock = GetStockObject(c.index);
        ASSERT_NE(stock, nullptr) << c.index;
        EXPECT_EQ(GetStockObject(c.index), stock);
        EXPECT_EQ(GetObjectType(stock), c.type);
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetObjectType(stock), c.type) << "stock object " << c.index << " was deleted";
    }
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(GetStockObject(BLACK_BRUSH), sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, RGB(0, 0, 0));
    EXPECT_EQ(GetStockObject(9), nullptr);  // no stock object 9
}
