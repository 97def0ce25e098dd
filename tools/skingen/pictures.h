// The skin's pictures, one function per resource id; each returns a canvas of the inventory's size.
#pragma once

#include <memory>
#include "canvas.h"

using Picture = std::unique_ptr<Canvas>;

// Wizard pages.
Picture PageBackground();    // 201
Picture Logo();              // 202
Picture CloseButton();       // 205
Picture MinimiseButton();    // 207
Picture PathFrame();         // 210
Picture ProgressTrack();     // 213
Picture BarLeftCap();        // 218
Picture BarFill();           // 219
Picture BarRightCap();       // 220
Picture BarHead(int frame);  // 221, 222, 223
Picture ProgressBanner();    // 226
Picture WelcomeNotice();     // 227

// Buttons and check box.
Picture OneClickButton();            // 206
Picture CheckGlyph();                // 208
Picture CustomInstallButton();       // 209
Picture ChangePathButton();          // 211
Picture InstallButton();             // 212
Picture BackButton();                // 214
Picture TextButton(const std::u16string& word, bool primary);  // 216, 217, 228, 229, 230
Picture StartButton();               // 234
Picture NoticeCloseButton();         // 235

// Boxes and notices.
Picture BoxBackground();      // 215
Picture FinishBackground();   // 225
Picture FailurePicture();     // 231
Picture TitleIcon();          // 232
Picture InstalledNotice();    // 233
Picture AppIcon(int size);    // 128
