#include "inventory.h"
#include "resource_image.h"

const std::vector<InventoryEntry>& Inventory() {
    using K = PictureKind;
    static const std::vector<InventoryEntry> table = {
        {201, 550, 400, K::Rgb, 1},  {202, 220, 35, K::Rgba, 1},  {205, 60, 20, K::Rgba, 2},
        {206, 408, 66, K::Rgba, 2},  {207, 60, 20, K::Rgba, 2},   {208, 26, 13, K::Rgb, 2},
        {209, 146, 24, K::Rgba, 2},  {210, 311, 32, K::Rgba, 1},  {211, 152, 32, K::Rgba, 2},
        {212, 288, 48, K::Rgba, 2},  {213, 500, 15, K::Rgba, 1},  {214, 100, 25, K::Rgba, 2},
        {215, 300, 150, K::Rgba, 1}, {216, 144, 26, K::Rgba, 2},  {217, 144, 26, K::Rgba, 2},
        {218, 5, 13, K::Rgb, 1},     {219, 1, 13, K::Rgb, 1},     {220, 5, 13, K::Rgb, 1},
        {221, 20, 13, K::Rgb, 1},    {222, 20, 13, K::Rgb, 1},    {223, 20, 13, K::Rgb, 1},
        {225, 306, 93, K::Rgba, 1},  {226, 470, 170, K::Rgba, 1}, {227, 240, 73, K::Rgba, 1},
        {228, 144, 26, K::Rgba, 2},  {229, 144, 26, K::Rgba, 2},  {230, 144, 26, K::Rgba, 2},
        {231, 69, 90, K::Rgba, 1},   {232, 20, 20, K::Rgba, 1},   {233, 400, 300, K::Jpeg, 1},
        {234, 292, 46, K::Bmp24, 2}, {235, 116, 29, K::Palette, 4},
    };
    return table;
}

std::vector<std::string> CheckInventory() {
    std::vector<std::string> problems;
    for (const auto& e : Inventory()) {
        CImage image;
        std::string name = std::to_string(e.id);
        if (!LoadResourceImage(image, e.id, TEXT("PNG")) || image.IsNull()) {
            problems.push_back(name + ": missing or undecodable");
            continue;
        }
        if (image.GetWidth() != e.width || image.GetHeight() != e.height)
            problems.push_back(name + ": " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()));
        bool alpha = e.kind == PictureKind::Rgba || e.kind == PictureKind::Palette;
        if (image.HasAlphaChannel() != alpha || image.GetBPP() != (alpha ? 32 : 24))
            problems.push_back(name + ": wrong kind (" + std::to_string(image.GetBPP()) + " bits)");
        // The format behind the "PNG" type, from the bytes.
        HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(e.id), TEXT("PNG"));
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
        bool png = bytes[0] == 0x89 && bytes[1] == 'P';
        bool jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
        bool bmp = bytes[0] == 'B' && bytes[1] == 'M';
        bool palette = png && bytes[25] == 3;  // IHDR colour type
        bool formatOk = e.kind == PictureKind::Jpeg ? jpeg
                        : e.kind == PictureKind::Bmp24 ? bmp
                        : e.kind == PictureKind::Palette ? palette
                                                         : png && !palette;
        if (!formatOk) problems.push_back(name + ": stored in the wrong format");
    }
    for (int absent : {203, 204, 224})
        if (FindResourceW(nullptr, MAKEINTRESOURCEW(absent), TEXT("PNG")))
            problems.push_back(std::to_string(absent) + ": must not exist");
    return problems;
}
