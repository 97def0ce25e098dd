// The wizard's windows under test: a fresh machine and window layer per case with the fake
// clock, a manifest the case may change, the end of the process and the client's start recorded
// instead of done, and a UI thread that runs a window modally while the test drives it.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>
#include "package_manifest.h"
#include "machine_fixture.h"

extern const PackageManifest kUiTestManifest;
extern PackageManifest g_uiManifest;

// Runs `body` (a modal window) on a thread of its own; the window layer gives it its own queue.
class UiThread {
public:
    explicit UiThread(std::function<int()> body);
    ~UiThread();
    DWORD Id() const { return id_.load(); }
    // True when the body has returned within `ms` milliseconds of real time.
    bool FinishedWithin(DWORD ms);
    int Result();

private:
    std::atomic<DWORD> id_{0};
    std::future<int> result_;
};

class UiTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The visible top-level window of `thread` with the given size, waited for (real time).
    static HWND WaitForWindow(DWORD thread, int width, int height, DWORD timeoutMs = 10000);
    static HWND FindWindowOf(DWORD thread, int width, int height);
    // A click at a point of a window's client area, in screen terms.
    static void ClickIn(HWND window, int x, int y);
    // The text of a window.
    static std::u16string TextOf(HWND window);
    // Keeps a PNG of a window (its own pixels) as <build>/ui_shots/<name>.png.
    static void KeepShot(HWND window, const std::string& name);
    // What the recorder (the embedded reporter) was started with, one line per start.
    std::string ReporterLog() const;

    // Exit codes asked for, and programs started, during the case (the UI thread records them).
    static std::vector<UINT> EndCodes();
    static std::vector<std::u16string> Launched();
};
