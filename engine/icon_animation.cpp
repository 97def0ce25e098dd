// The icon-animation program, started at the end of an install in its 32-bit or 64-bit form.
#include "icon_animation.h"

#include <cstring>
#include "install_session.h"
#include "package_manifest.h"
#include "process_start.h"
#include "fixed_text.h"
#include "payload.h"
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
    bool use64 = RunsOn64BitWindows();
    const char* program = use64 ? "RIRaver64.exe" : "RIRaver.exe";
    if (!IsPayloadFileIntact(program)) return;
    // The link name is one argument, quoted when it holds blanks.
    const char* name = g_manifest->shortcutName;
    const char* quote = std::strchr(name, ' ') ? "\"" : "";
    char command[kCommandBufferSize];
    if (!FormatFixed(command, sizeof command, "\"%s\\%s\" -install_velkan_icon_animation %s%s%s", InstallSession::installPath,
                     program, quote, name, quote))
        return;
    WCHAR wide[kCommandBufferSize];
    if (AnsiToWide(command, wide, kCommandBufferSize)) RunCommandLine(wide);
}
