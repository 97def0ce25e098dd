// The icon-animation program, started at the end of an install in its 32-bit or 64-bit form.
#include "app/install_session.h"
#include "app/package_manifest.h"
#include "companions.h"
#include "fixed_text.h"
#include "wide_path.h"

namespace {
typedef BOOL(WINAPI* IsWow64ProcessFunction)(HANDLE process, PBOOL wow64);

bool RunsOn64BitWindows() {
    HMODULE kernel = GetModuleHandleW(TEXT("kernel32"));
    auto isWow64 = kernel ? reinterpret_cast<IsWow64ProcessFunction>(
                                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                          : nullptr;
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}
}  // namespace

void StartIconAnimation() {
    char command32[kCommandBufferSize], command64[kCommandBufferSize];
    const char* format = "\"%s\\%s\" -install_velkan_icon_animation %s";
    bool fits32 = FormatFixed(command32, sizeof command32, format, InstallSession::installPath, "RIRaver.exe",
                              g_manifest->shortcutName);
    bool fits64 = FormatFixed(command64, sizeof command64, format, InstallSession::installPath, "RIRaver64.exe",
                              g_manifest->shortcutName);
    bool use64 = RunsOn64BitWindows();
    if (!(use64 ? fits64 : fits32)) return;
    WCHAR wide[kCommandBufferSize];
    if (AnsiToWide(use64 ? command64 : command32, wide, kCommandBufferSize)) RunCommandLine(wide);
}
