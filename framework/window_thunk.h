// How a window handle finds its C++ object: the object is bound to its window as a window property
// on the window's first message. Between the creation call and that first message the object
// waits in a per-thread slot, so creations on different threads never meet.
#pragma once

#include "win32.h"

namespace fw::detail {

void SetCreatingObject(void* object);
void* TakeCreatingObject();

void* ObjectOfWindow(HWND window);
void BindObject(HWND window, void* object);
void UnbindObject(HWND window);
// An object that dies while its window lives leaves the window orphaned: its messages get default
// processing from then on, and it never takes another object's place.
void OrphanWindow(HWND window);
bool IsOrphanMark(void* object);

// The instance that owns the framework's window classes and dialog templates.
HINSTANCE ModuleInstance();

}  // namespace fw::detail
