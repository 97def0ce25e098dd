#include "installer_exit.h"

namespace {

void EndProcessNow(UINT exitCode) { ::ExitProcess(exitCode); }

InstallerEnder g_ender = EndProcessNow;

}  // namespace

void EndInstallerProcess(UINT exitCode) { g_ender(exitCode); }

InstallerEnder SetInstallerEnder(InstallerEnder ender) {
    InstallerEnder previous = g_ender;
    g_ender = ender ? ender : EndProcessNow;
    return previous;
}
