#include "install_result.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kKeptFailures = 5;

using WideString = std::basic_string<WCHAR>;

struct Failure {
    WideString what;
    DWORD error = 0;
};

InstallOutcome g_outcome = InstallOutcome::Complete;
int g_failureCount = 0;
Failure g_failures[kKeptFailures];

WideString Widen(const char* ascii) {
    WideString text;
    for (; *ascii; ++ascii) text += static_cast<WCHAR>(*ascii);
    return text;
}

}  // namespace

void ResetInstallResult() {
    g_outcome = InstallOutcome::Complete;
    g_failureCount = 0;
    for (Failure& failure : g_failures) failure = {};
}

void RecordInstallFailure(const WCHAR* what, DWORD error) {
    if (g_failureCount < kKeptFailures) g_failures[g_failureCount] = {what ? what : TEXT(""), error};
    ++g_failureCount;
    if (g_outcome == InstallOutcome::Complete) g_outcome = InstallOutcome::Incomplete;
}

void RecordNothingInstalled(const WCHAR* folder, DWORD error) {
    RecordInstallFailure(folder, error);
    g_outcome = InstallOutcome::NothingInstalled;
}

InstallOutcome LastInstallOutcome() { return g_outcome; }

int InstallFailureCount() { return g_failureCount; }

void DescribeInstallFailures(WCHAR* text, int capacity) {
    if (capacity <= 0) return;
    WideString out;
    int shown = g_failureCount < kKeptFailures ? g_failureCount : kKeptFailures;
    for (int i = 0; i < shown; ++i) {
        char code[32];
        std::snprintf(code, sizeof code, " (%lu)", static_cast<unsigned long>(g_failures[i].error));
        if (!out.empty()) out += TEXT("\n");
        out += g_failures[i].what + Widen(code);
    }
    if (g_failureCount > shown) {
        char more[48];
        std::snprintf(more, sizeof more, "\n... +%d", g_failureCount - shown);
        out += Widen(more);
    }
    int length = static_cast<int>(out.size()) < capacity - 1 ? static_cast<int>(out.size()) : capacity - 1;
    for (int i = 0; i < length; ++i) text[i] = out[static_cast<size_t>(i)];
    text[length] = 0;
}
