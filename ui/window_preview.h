// Previews: a window of the wizard opened to be looked at (the gallery, the skin sheet). It is
// built and painted as in a run but does nothing of its own: the progress page starts no install
// and is not faded, the finish box stays half-transparent without ending anything, and a box
// passes its buttons' clicks on to its parent instead of closing.
#pragma once

#include "win32.h"

// The init parameter of a modeless Create that asks for a preview.
constexpr LPARAM kPreviewWindow = 0x50524556;  // "PREV"

// Turns a preview (made as a popup) into a child of `parent` at (x, y) of its client area and
// shows it.
void EmbedPreview(HWND preview, HWND parent, int x, int y);
