#include "window_icons.h"

#include "framework.h"

void SetInstallerIcons(HWND window) {
    // The installed notice can come up in a silent run, before any module set-up.
    HINSTANCE module = fw::g_module.GetResourceInstance();
    if (!module) module = ::GetModuleHandleW(nullptr);
    HANDLE big = ::LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                              ::GetSystemMetrics(SM_CYICON), 0);
    HANDLE small = ::LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                ::GetSystemMetrics(SM_CYSMICON), 0);
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}
