// The skin gallery. Arguments: /quit-after <milliseconds> ends the run by itself.
#include "gallery_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    UINT quitAfter = 0;
    for (int i = 1; i + 1 < __argc; ++i)
        if (::lstrcmpiW(__wargv[i], TEXT("/quit-after")) == 0) quitAfter = static_cast<UINT>(_wtoi(__wargv[i + 1]));
    fw::g_module.Init(instance);
    fw::CMessageLoop loop;
    fw::g_module.AddMessageLoop(&loop);
    int code = 0;
    {
        CGalleryWindow gallery;
        if (gallery.Open(quitAfter)) code = loop.Run();
    }
    fw::g_module.RemoveMessageLoop();
    fw::g_module.Term();
    return code;
}
