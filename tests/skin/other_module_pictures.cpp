// A library whose resources reuse the test program's picture id with another picture: a 3 x 1
// 24-bit BMP stored under "PNG", as the build stores resource 234.
#include "test_resources.h"
#include "winhost/resource_table.h"

namespace {

const unsigned char kBmp[] = {
    'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 66, pixels at 54
    40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // 3 x 1, one plane, 24 bits
    0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0,  // B, G, R of three pixels, padded to 4 bytes
};

const WinhostResource kEntries[] = {
    {u"PNG", 0, nullptr, kRgbaStrip, 0, kBmp, kBmp + sizeof kBmp},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const WinhostResourceDirectory winhost_resources = {1, kEntries};
