#include "install_result.h"

#include <cstdio>
#include <string>
#include "wide_string.h"
#include <vector>

namespace {

constexpr int kKeptFailures = 5;

struct Failure {
    WideString what;
    DWORD error = 0;
};

InstallOutcome g_outcome = InstallOutcome::Complete;
std::vector<Failure> g_failures;

WideString Widen(const char* ascii) {
    WideString text;
    for (; *ascii; ++ascii) text += static_cast<WCHAR>(*ascii);
    return text;
}

}  // namespace

void ResetInstallResult() {
    g_outcome = InstallOutcome::Complete;
    g_failures.clear();
}

void RecordInstallFailure(const WCHAR* what, DWORD error) {
    WideString text = what ? what : TEXT("");
    for (WCHAR& c : text) {
        if (c == u'/') c = u'\\';  // paths are shown as Windows writes them
    }
    g_failures.push_back({text, error});
    if (g_outcome == InstallOutcome::Complete) g_outcome = InstallOutcome::Incomplete;
}

void RecordNothingInstalled(const WCHAR* folder, DWORD error) {
    RecordInstallFailure(folder, error);
    g_outcome = InstallOutcome::NothingInstalled;
}

InstallOutcome LastInstallOutcome() { return g_outcome; }

int InstallFailureCount() { return static_cast<int>(g_failures.size()); }

const WCHAR* InstallFailureItem(int index, DWORD* error) {
    if (index < 0 || index >= InstallFailureCount()) return nullptr;
    if (error) *error = g_failures[static_cast<size_t>(index)].error;
    return g_failures[static_cast<size_t>(index)].what.c_str();
}

void DescribeInstallFailures(WCHAR* text, int capacity) {
    if (capacity <= 0) return;
    WideString out;
    const int count = InstallFailureCount();
    int shown = count < kKeptFailures ? count : kKeptFailures;
    for (int i = 0; i < shown; ++i) {
        char code[32];
        std::snprintf(code, sizeof code, " (%lu)", static_cast<unsigned long>(g_failures[i].error));
        if (!out.empty()) out += TEXT("\n");
        out += g_failures[i].what + Widen(code);
    }
    if (count > shown) {
        char more[48];
        std::snprintf(more, sizeof more, "\n... +%d", count - shown);
        out += Widen(more);
    }
    int length = static_cast<int>(out.size()) < capacity - 1 ? static_cast<int>(out.size()) : capacity - 1;
    for (int i = 0; i < length; ++i) text[i] = out[static_cast<size_t>(i)];
    text[length] = 0;
}
