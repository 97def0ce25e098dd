// winhost clip [TEXT]: sets the machine's clipboard to UTF-8 text (so a tour can paste it), or
// prints the text it holds.
#include <cstdio>
#include <string>
#include "commands.h"
#include "win32.h"
#include "winhost/host.h"

namespace {

bool Set(const std::u16string& text) {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
        if (auto* p = static_cast<char16_t*>(GlobalLock(block))) {
            std::copy(text.begin(), text.end(), p);
            p[text.size()] = 0;
            GlobalUnlock(block);
            ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            if (!ok) GlobalFree(block);
        }
    }
    CloseClipboard();
    return ok;
}

int RunClip(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: winhost clip [TEXT]\n");
        return 2;
    }
    if (argc == 1) {
        if (Set(winhost::Utf8ToUtf16(argv[0]))) return 0;
        std::fprintf(stderr, "winhost clip: the clipboard could not be set (another program has it open)\n");
        return 1;
    }
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        std::fprintf(stderr, "winhost clip: the clipboard holds no text\n");
        return 1;
    }
    std::u16string text;
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "winhost clip: another program has the clipboard open\n");
        return 1;
    }
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const char16_t*>(GlobalLock(block))) text = p;
        GlobalUnlock(block);
    }
    CloseClipboard();
    std::printf("%s\n", winhost::Utf16ToUtf8(text).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

WinhostCommandRegistration clip({"clip", "clip [TEXT]            sets (or prints) the machine's clipboard text", RunClip});

}  // namespace
