// The installer's process-wide state. The pages fill it before the install worker starts; while
// the worker runs only the worker touches it; installDone is the one signal between threads.
#pragma once

#include <atomic>

namespace InstallSession {

constexpr int kPathSize = 260;

extern char installPath[kPathSize];  // code page 936
extern bool createShortcuts;
extern bool autoRun;
extern std::atomic<bool> installDone;
extern int offerCount;
extern int offerChecked[5];

// Seeds the state from the manifest: the default folder, autoRun and the offers' initial flags.
void Initialize();

}  // namespace InstallSession
