// The folder the wizard's pages show and edit (code page 936, 260 bytes). It is kept apart from
// InstallSession::installPath, which belongs to the install: a page copies its checked folder
// there only when it starts the install (ThirdMainDlg), so nothing a page does afterwards (the
// welcome page putting its own folder back, say) can reach the running worker. The welcome page
// (main thread) and the custom-install page (its own thread) both use it; each copy or edit
// holds the lock for its whole length.
#pragma once

#include "install_session.h"

namespace WizardFolder {

constexpr int kSize = InstallSession::kPathSize;

void Get(char (&folder)[kSize]);
// A copy of at most kSize - 1 bytes; a longer text is cut at a character boundary.
void Set(const char* folder);

}  // namespace WizardFolder
