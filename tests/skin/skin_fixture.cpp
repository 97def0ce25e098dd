#include "skin_fixture.h"
#include <cstring>

void LoadBytes(CImage& image, const std::string& bytes) {
    ASSERT_TRUE(image.LoadFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
}

uint32_t ImagePixel(const CImage& image, int x, int y) {
    const BYTE* p = static_cast<const BYTE*>(image.GetBits()) + y * image.GetPitch() + x * image.GetBPP() / 8;
    uint32_t v = 0;
    std::memcpy(&v, p, image.GetBPP() / 8);
    return v;
}

uint32_t DcRgb(HDC dc, int x, int y) {
    COLORREF c = GetPixel(dc, x, y);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}
