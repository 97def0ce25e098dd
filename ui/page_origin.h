// Origins of web addresses, for telling whether a document comes from the configured license
// page's site: scheme, host and port for addresses with a host (default ports dropped, user
// names ignored, case folded), the file itself for file:// addresses. Other addresses
// (about:, data:, javascript:) have no origin that matches anything.
#pragma once

#include "wide_string.h"
#include "win32.h"

// The origin of an address, or empty when it has none.
WideString PageOrigin(LPCWSTR url);
// True when both addresses have the same, non-empty origin.
bool IsSameOrigin(LPCWSTR configuredUrl, LPCWSTR documentUrl);
