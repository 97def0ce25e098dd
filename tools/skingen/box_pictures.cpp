// Backgrounds of the message and quit boxes, the finish and installed notices, the license viewer's
// failure picture and title icon, and the program's icon.
#include <algorithm>
#include "pictures.h"
#include "theme.h"

using namespace theme;

Picture BoxBackground() {
    // Drawn opaque onto a black face: every pixel is opaque.
    auto c = std::make_unique<Canvas>(300, 150);
    c->Fill(Vertical(0, 150, Rgb(255, 255, 255), Rgb(241, 247, 243)));
    c->Draw(RoundRect(-5, 0, 305, 3, 0), Horizontal(0, 300, kAccentLight, kAccentDark));
    c->Draw(Outline(RoundRect(0.5f, 0.5f, 299.5f, 149.5f, 0), 1.0f), Solid(Rgb(196, 212, 202)));
    DrawEmblem(*c, 10, 10, 14);
    c->Text(u"Velkan", 12, FW_BOLD, kMuted, 29, 9);
    // A faint mark in the corner.
    Canvas mark(300, 150);
    DrawEmblem(mark, 238, 92, 70);
    c->Blend(mark, 0, 0, 0.06f);
    return c;
}

Picture FinishBackground() {
    auto c = std::make_unique<Canvas>(306, 93);
    c->Fill(Vertical(0, 93, Rgb(30, 176, 74), Rgb(12, 128, 48)));
    for (int i = 0; i < 5; ++i)
        c->Draw(Stroke(180 + 24.0f * i, 80, 230 + 24.0f * i, 10, 2.0f), Solid(kWhite), 0.07f);
    c->Draw(Circle(46, 46.5f, 25), Solid(kWhite));
    c->Draw(Union(Stroke(34, 47, 43, 56, 4.2f), Stroke(43, 56, 59, 38, 4.2f)), Solid(kAccent));
    c->Text(u"安装完成", 22, FW_BOLD, kWhite, 86, 18);
    Canvas sub(306, 93);
    sub.Text(u"即将为您启动 Velkan 网游加速器", 13, FW_NORMAL, kWhite, 87, 54);
    c->Blend(sub, 0, 0, 0.88f);
    return c;
}

Picture FailurePicture() {
    // Shown over the license viewer's flat grey.
    auto c = std::make_unique<Canvas>(69, 90);
    c->Draw(Circle(34.5f, 32, 30), Vertical(2, 62, Rgb(214, 220, 216), Rgb(190, 198, 193)));
    c->Draw(Stroke(34.5f, 16, 34.5f, 36, 6), Solid(kWhite));
    c->Draw(Circle(34.5f, 47, 3.6f), Solid(kWhite));
    // A broken line under it: the connection.
    c->Draw(Stroke(8, 78, 27, 78, 3), Solid(Rgb(180, 188, 183)));
    c->Draw(Stroke(42, 78, 61, 78, 3), Solid(Rgb(180, 188, 183)));
    c->Draw(Stroke(30, 73, 39, 83, 2.4f), Solid(kDanger), 0.8f);
    return c;
}

Picture TitleIcon() {
    auto c = std::make_unique<Canvas>(20, 20);
    DrawEmblem(*c, 1, 1, 18);
    return c;
}

Picture InstalledNotice() {
    auto c = std::make_unique<Canvas>(400, 300);
    c->Fill(Solid(kNoticeBack));
    // A green glow behind the mark, fading out before the start button and check box.
    Canvas glow(400, 300);
    glow.Draw(Circle(200, 70, 70), Solid(kAccent));
    glow.Blur(14);
    c->Blend(glow, 0, 0, 0.45f);
    c->Draw(Outline(Circle(200, 70, 48), 1.5f), Solid(kAccentLight), 0.35f);
    DrawEmblem(*c, 170, 40, 60);
    c->TextCentred(u"Velkan 网游加速器已安装", 20, FW_BOLD, kWhite, RECT{0, 120, 400, 150});
    c->TextCentred(u"点击立即启动，开始畅快游戏", 13, FW_NORMAL, Rgb(150, 166, 174), RECT{0, 152, 400, 174});
    c->Draw(RoundRect(150, 184, 250, 185, 0), Horizontal(150, 250, Rgb(17, 30, 38), Rgb(17, 30, 38)), 1.0f);
    return c;
}

Picture AppIcon(int size) {
    auto c = std::make_unique<Canvas>(size, size);
    float m = size * 0.03f;
    DrawEmblem(*c, m, m, size - 2 * m);
    return c;
}
