// picturecheck: each picture of the skin as the skin loads it from its resources: its size,
// depth, whether it has alpha, and a checksum of its pixel rows. The Windows build prints what the
// system's decoder made of the pictures, the Linux build what the layer's made of them, and
// scripts/windows.sh compares the two.
#include <cstdio>
#include "resource_image.h"

namespace {

// FNV-1a over the pixels of each row, top to bottom.
unsigned long long Checksum(const CImage& image) {
    unsigned long long h = 1469598103934665603ull;
    const BYTE* row = static_cast<const BYTE*>(image.GetBits());
    const int rowBytes = image.GetWidth() * image.GetBPP() / 8;
    for (int y = 0; y < image.GetHeight(); ++y, row += image.GetPitch()) {
        for (int x = 0; x < rowBytes; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

}  // namespace

int wmain(int, WCHAR**) {
    int loaded = 0;
    for (int id = 201; id <= 235; ++id) {
        if (!FindResourceW(nullptr, MAKEINTRESOURCEW(id), TEXT("PNG"))) continue;
        CImage image;
        if (!LoadResourceImage(image, id, TEXT("PNG")) || image.IsNull()) {
            std::printf("%d undecodable\n", id);
            continue;
        }
        ++loaded;
        // A JPEG's pixels depend on the decoder's rounding; only its shape is compared.
        const BYTE* bytes = static_cast<const BYTE*>(
            LockResource(LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(id), TEXT("PNG")))));
        bool jpeg = bytes && bytes[0] == 0xFF && bytes[1] == 0xD8;
        std::printf("%d %dx%d %d bits%s", id, image.GetWidth(), image.GetHeight(), image.GetBPP(),
                    image.HasAlphaChannel() ? " alpha" : "");
        if (!jpeg) std::printf(" %016llx", Checksum(image));
        std::printf("\n");
    }
    return loaded > 0 ? 0 : 1;
}
