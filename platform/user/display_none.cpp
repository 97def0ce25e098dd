// Built without SDL2: only the headless display exists.
#include "user_internal.h"

namespace winhost::user {
std::unique_ptr<Display> MakeSdlDisplay() { return nullptr; }
}  // namespace winhost::user
