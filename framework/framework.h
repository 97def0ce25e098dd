// The window framework in one include: windows and dialogs with message maps, the message loop,
// UI update state and the application module.
#pragma once

#include "app_module.h"
#include "dialog_impl.h"
#include "message_loop.h"
#include "message_map.h"
#include "static_window.h"
#include "update_ui.h"
#include "win_traits.h"
#include "window.h"
#include "window_impl.h"
