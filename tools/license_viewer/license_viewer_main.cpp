// The license page viewer in a test parent. Arguments: /url ADDRESS (the page; default: the
// build's page). Ends with exit code 0 when the viewer asks to quit.
#include "framework.h"
#include "viewer_manifest.h"
#include "viewer_parent.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    LPCWSTR url = TEXT(VIEWER_DEFAULT_URL);
    for (int i = 1; i + 1 < __argc; ++i)
        if (::lstrcmpiW(__wargv[i], TEXT("/url")) == 0) url = __wargv[i + 1];
    UseLicensePage(url);
    fw::g_module.Init(instance);
    fw::CMessageLoop loop;
    fw::g_module.AddMessageLoop(&loop);
    int code = 1;
    {
        CViewerParent parent;
        if (parent.Open()) code = loop.Run();
    }
    fw::g_module.RemoveMessageLoop();
    fw::g_module.Term();
    return code;
}
