#include "page_origin.h"

namespace {

WCHAR Lower(WCHAR c) { return (c >= 'A' && c <= 'Z') ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

WideString LowerCase(WideString text) {
    for (WCHAR& c : text) c = Lower(c);
    return text;
}

}  // namespace

WideString PageOrigin(LPCWSTR url) {
    if (!url) return {};
    WideString text(url);
    size_t colon = text.find(TEXT(':'));
    if (colon == WideString::npos || colon == 0) return {};
    WideString scheme = LowerCase(text.substr(0, colon));
    for (WCHAR c : scheme) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return {};
    }
    if (text.compare(colon + 1, 2, TEXT("//")) != 0) return {};
    size_t start = colon + 3;
    size_t end = text.find_first_of(TEXT("/?#\\"), start);
    if (scheme == TEXT("file")) {
        // Each file is a site of its own: the path up to the query or fragment.
        size_t pathEnd = text.find_first_of(TEXT("?#"), start);
        return scheme + TEXT("://") + text.substr(start, pathEnd == WideString::npos ? WideString::npos : pathEnd - start);
    }
    WideString authority = text.substr(start, end == WideString::npos ? WideString::npos : end - start);
    size_t at = authority.rfind(TEXT('@'));
    if (at != WideString::npos) authority.erase(0, at + 1);
    authority = LowerCase(authority);
    if (authority.empty()) return {};
    size_t portColon = authority.rfind(TEXT(':'));
    if (portColon != WideString::npos && authority.find(TEXT(']'), portColon) == WideString::npos) {
        WideString port = authority.substr(portColon + 1);
        if ((scheme == TEXT("http") && port == TEXT("80")) || (scheme == TEXT("https") && port == TEXT("443")) ||
            port.empty())
            authority.erase(portColon);
    }
    return scheme + TEXT("://") + authority;
}

bool IsSameOrigin(LPCWSTR configuredUrl, LPCWSTR documentUrl) {
    WideString configured = PageOrigin(configuredUrl);
    return !configured.empty() && configured == PageOrigin(documentUrl);
}
