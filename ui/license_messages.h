// What the license page posts to the welcome page that holds it.
#pragma once
#include "win32.h"
constexpr UINT WM_LICENSE_ACCEPTED = 4001;
constexpr UINT WM_LICENSE_QUIT = 4002;
