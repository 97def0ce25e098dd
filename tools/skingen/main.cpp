// Draws the skin's pictures and writes them into a folder (res/skin by default). Run by hand when
// the look changes; the files it writes are committed, so builds need no drawing.
#include <cstdio>
#include <exception>
#include <string>
#include "picture_files.h"
#include "pictures.h"

namespace {

void Png(const std::string& dir, int id, const Picture& p, bool alpha) {
    std::string path = dir + "/" + std::to_string(id) + ".png";
    alpha ? WritePngRgba(*p, path) : WritePngRgb(*p, path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "res/skin";
    try {
        Png(dir, 201, PageBackground(), false);
        Png(dir, 202, Logo(), true);
        Png(dir, 205, CloseButton(), true);
        Png(dir, 206, OneClickButton(), true);
        Png(dir, 207, MinimiseButton(), true);
        Png(dir, 208, CheckGlyph(), false);
        Png(dir, 209, CustomInstallButton(), true);
        Png(dir, 210, PathFrame(), true);
        Png(dir, 211, ChangePathButton(), true);
        Png(dir, 212, InstallButton(), true);
        Png(dir, 213, ProgressTrack(), true);
        Png(dir, 214, BackButton(), true);
        Png(dir, 215, BoxBackground(), true);
        Png(dir, 216, TextButton(u"退出安装", false), true);
        Png(dir, 217, TextButton(u"继续安装", true), true);
        Png(dir, 218, BarLeftCap(), false);
        Png(dir, 219, BarFill(), false);
        Png(dir, 220, BarRightCap(), false);
        for (int k = 0; k < 3; ++k) Png(dir, 221 + k, BarHead(k), false);
        Png(dir, 225, FinishBackground(), true);
        Png(dir, 226, ProgressBanner(), true);
        Png(dir, 227, WelcomeNotice(), true);
        Png(dir, 228, TextButton(u"继续", true), true);
        Png(dir, 229, TextButton(u"退出", false), true);
        Png(dir, 230, TextButton(u"继续", true), true);
        Png(dir, 231, FailurePicture(), true);
        Png(dir, 232, TitleIcon(), true);
        WriteJpeg(*InstalledNotice(), dir + "/233.jpg", 92);
        WriteBmp24(*StartButton(), dir + "/234.bmp");
        WritePngPalette(*NoticeCloseButton(), dir + "/235.png");
        auto i16 = AppIcon(16), i32 = AppIcon(32), i48 = AppIcon(48), i256 = AppIcon(256);
        WriteIcon({i16.get(), i32.get(), i48.get(), i256.get()}, dir + "/velkan.ico");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    std::printf("skin pictures written to %s\n", dir.c_str());
    return 0;
}
