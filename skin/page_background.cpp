/*
 * Builds each wizard page's background face once. The page picture becomes a face through
 * BuildBackgroundFace, and then the page's extras are drawn onto that face, so later erases only
 * copy it. Each extra blends its pictures first and then writes its captions over them in
 * transparent mode.
 */
#include "page_background.h"
#include "resource_image.h"
#include "skin_font.h"

namespace {

constexpr int kPagePicture = 201;
constexpr int kPathBoxPicture = 210;
constexpr int kTrackPicture = 213;
constexpr int kLeftCapPicture = 218;

// The previous font is selected back before the new one is deleted, so the face never keeps a
// deleted font selected.
void DrawText(HDC face, int pixelHeight, int x, int y, LPCWSTR text) {
    HFONT font = CreateSkinFont(pixelHeight);
    HGDIOBJ previous = ::SelectObject(face, font);
    ::TextOutW(face, x, y, text, ::lstrlenW(text));
    if (previous) ::SelectObject(face, previous);
    ::DeleteObject(font);
}

void DrawInstallPathBox(HDC face) {
    CImage frame;
    LoadResourceImage(frame, kPathBoxPicture, TEXT("PNG"));
    if (!frame.IsNull()) {
        PremultiplyAlpha(frame, false);
        frame.AlphaBlend(face, 110, 145, 311, 32, 0, 0, 311, 32);
    }
    ::SetBkMode(face, TRANSPARENT);
    ::SetTextColor(face, RGB(41, 57, 85));
    DrawText(face, 16, 50, 150, TEXT("安装到:"));
}

void DrawProgressTrack(HDC face) {
    CImage track;
    LoadResourceImage(track, kTrackPicture, TEXT("PNG"));
    if (!track.IsNull()) {
        PremultiplyAlpha(track, false);
        track.AlphaBlend(face, 25, 340, 500, 15, 0, 0, 500, 15);
    }
    CImage cap;
    LoadResourceImage(cap, kLeftCapPicture, TEXT("PNG"));
    // The 5-pixel cap sits one pixel inside the track and covers x 26 to 30, so the progress bar's
    // fill, which starts at x 31, joins it.
    if (!cap.IsNull()) cap.AlphaBlend(face, 26, 341, 5, 13, 0, 0, 5, 13);
    ::SetBkMode(face, TRANSPARENT);
    ::SetTextColor(face, RGB(200, 225, 200));
    DrawText(face, 22, 85, 275, TEXT("%"));
    DrawText(face, 13, 25, 310, TEXT("正在为您安装Velkan"));
}

}  // namespace

void BuildPageBackground(HDC compatibleDC, PageExtras extras, HDC& faceDC, HBITMAP& faceBitmap, int& width,
                         int& height) {
    CImage page;
    LoadResourceImage(page, kPagePicture, TEXT("PNG"));
    // These are set before the face is built, so they hold the picture's size even when no face
    // results.
    width = page.GetWidth();
    height = page.GetHeight();
    BuildBackgroundFace(compatibleDC, page, faceDC, faceBitmap);
    if (!faceDC) return;
    switch (extras) {
    case PageExtras::None:
        ::SetBkMode(faceDC, TRANSPARENT);
        break;
    case PageExtras::InstallPathBox:
        DrawInstallPathBox(faceDC);
        break;
    case PageExtras::ProgressTrack:
        DrawProgressTrack(faceDC);
        break;
    }
}
