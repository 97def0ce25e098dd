// The skin's picture inventory: every resource id with its size, kind and frames.
#pragma once

#include <string>
#include <vector>

enum class PictureKind { Rgba, Rgb, Palette, Jpeg, Bmp24 };

struct InventoryEntry {
    int id;
    int width, height;
    PictureKind kind;
    int frames;
};

const std::vector<InventoryEntry>& Inventory();

// Loads every picture from the program's resources and compares it with the inventory; returns
// one line per mismatch (empty when all hold). Ids 203, 204 and 224 must not exist.
std::vector<std::string> CheckInventory();
