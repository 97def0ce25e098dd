// A font resolved to a file through fontconfig and opened with FreeType at one pixel size, with
// its GDI metrics and a cache of rendered glyphs.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "gdi_internal.h"

namespace winhost::gdi {

struct Glyph {
    int advance = 0;  // pixels to the next glyph's origin
    int left = 0;     // bitmap's left edge from the origin
    int top = 0;      // bitmap's top edge above the baseline
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> coverage;  // 8-bit coverage rows, `stride` bytes apart
};

class FontFace {
public:
    // The face a logical font resolves to. Never null: without any usable font file the face has
    // metrics but draws nothing.
    static std::shared_ptr<FontFace> ForLogFont(const LOGFONTW& font);
    ~FontFace();

    // The glyph of a code point, from this face or, when it lacks the character, from the CJK
    // fallback face. Call with FontMutex() held.
    const Glyph& GlyphOf(char32_t codePoint);

    int em = 12;
    int ascent = 0, descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;
    int Height() const { return ascent + descent; }

private:
    FontFace() = default;
    bool Open(const std::string& file, int index, int pixelHeight, bool boldWanted, bool italicWanted, bool mono);
    const Glyph* Render(char32_t codePoint);

    void* face_ = nullptr;  // FT_Face, shared by every size of the font file
    void* size_ = nullptr;  // FT_Size: this face's pixel size on it
    bool emboldenSynthetic_ = false;
    bool obliqueSynthetic_ = false;
    bool mono_ = false;
    std::shared_ptr<FontFace> fallback_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// On a thread of its own (once per process), finds the Chinese UI faces programs name most and
// the CJK face every font falls back to (from the remembered matches, or from the font
// configuration when they are not known) and opens them, so that a program that has made its
// first font finds them ready when it first measures or draws text. Reading a face's tables, and
// the configuration when it must, takes milliseconds the program's start-up can spend elsewhere.
void PrepareFontsInBackground();

// Returns once the set-up thread, when one was started, has done its work (tests that change
// what it reads).
void WaitForFontPreparation();

// Serialises FreeType use across threads.
std::mutex& FontMutex();

// The face of the DC's selected font.
std::shared_ptr<FontFace> FaceOf(DeviceContext& dc);

}  // namespace winhost::gdi
