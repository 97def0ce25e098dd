// Code page 936 conversions over arbitrary bytes and code units: no write past the buffer given
// (each buffer is exactly as large as the call is told), the documented return values (the size
// needed when asked with no buffer; 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit), and a
// wide -> 936 -> wide round trip that is stable once through.
#include <memory>
#include "fuzz_support.h"

namespace {

std::basic_string<WCHAR> ToWide(const char* src, int length, DWORD flags, int* result) {
    SetLastError(0);
    int need = MultiByteToWideChar(936, flags, src, length, nullptr, 0);
    *result = need;
    if (need <= 0) return {};
    auto exact = std::make_unique<WCHAR[]>(static_cast<size_t>(need));
    int got = MultiByteToWideChar(936, flags, src, length, exact.get(), need);
    FUZZ_CHECK(got == need);
    if (need > 1) {
        auto small = std::make_unique<WCHAR[]>(static_cast<size_t>(need - 1));
        SetLastError(0);
        FUZZ_CHECK(MultiByteToWideChar(936, flags, src, length, small.get(), need - 1) == 0);
        FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    return std::basic_string<WCHAR>(exact.get(), static_cast<size_t>(got));
}

std::string ToNarrow(const WCHAR* src, int length) {
    SetLastError(0);
    int need = WideCharToMultiByte(936, 0, src, length, nullptr, 0, nullptr, nullptr);
    if (length == 0) FUZZ_CHECK(need == 0);
    if (need <= 0) return {};
    auto exact = std::make_unique<char[]>(static_cast<size_t>(need));
    BOOL usedDefault = FALSE;
    int got = WideCharToMultiByte(936, 0, src, length, exact.get(), need, nullptr, &usedDefault);
    FUZZ_CHECK(got == need);
    if (need > 1) {
        auto small = std::make_unique<char[]>(static_cast<size_t>(need - 1));
        SetLastError(0);
        FUZZ_CHECK(WideCharToMultiByte(936, 0, src, length, small.get(), need - 1, nullptr, nullptr) == 0);
        FUZZ_CHECK(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    return std::string(exact.get(), static_cast<size_t>(got));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    // Bytes as code page 936 text, counted and (in a copy with a terminator) NUL-ended.
    std::vector<char> bytes(data, data + size);
    int result = 0;
    std::basic_string<WCHAR> wide = ToWide(bytes.data(), static_cast<int>(bytes.size()), 0, &result);
    if (size == 0) FUZZ_CHECK(result == 0);
    else FUZZ_CHECK(result > 0 && result <= static_cast<int>(size));
    std::vector<char> ended(bytes);
    ended.push_back('\0');
    std::basic_string<WCHAR> endedWide = ToWide(ended.data(), -1, 0, &result);
    FUZZ_CHECK(result >= 1 && !endedWide.empty() && endedWide.back() == 0);
    ToWide(bytes.data(), static_cast<int>(bytes.size()), MB_ERR_INVALID_CHARS, &result);

    // Wide -> 936 -> wide -> 936: the second trip changes nothing.
    std::basic_string<WCHAR> units = WideUnits(data, size);
    std::string narrow = ToNarrow(units.data(), static_cast<int>(units.size()));
    std::basic_string<WCHAR> back = ToWide(narrow.data(), static_cast<int>(narrow.size()), 0, &result);
    std::string again = ToNarrow(back.data(), static_cast<int>(back.size()));
    std::basic_string<WCHAR> backAgain = ToWide(again.data(), static_cast<int>(again.size()), 0, &result);
    FUZZ_CHECK(backAgain == back);
    // NUL-ended wide text converts to NUL-ended bytes.
    units.push_back(0);
    std::string endedNarrow = ToNarrow(units.data(), -1);
    FUZZ_CHECK(!endedNarrow.empty() && endedNarrow.back() == '\0');
    return 0;
}
