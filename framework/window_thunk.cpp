#include "window_thunk.h"
#include "app_module.h"

namespace fw::detail {

namespace {

thread_local void* creatingObject = nullptr;

// The property's name: private to the framework, unlikely to meet a program's own.
constexpr WCHAR kObjectProperty[] = TEXT("fw.WindowObject");

// Any address no object can have.
char orphanMark;

}  // namespace

void SetCreatingObject(void* object) { creatingObject = object; }

void* TakeCreatingObject() {
    void* object = creatingObject;
    creatingObject = nullptr;
    return object;
}

void* ObjectOfWindow(HWND window) { return ::GetPropW(window, kObjectProperty); }

void BindObject(HWND window, void* object) { ::SetPropW(window, kObjectProperty, object); }

void UnbindObject(HWND window) { ::RemovePropW(window, kObjectProperty); }

void OrphanWindow(HWND window) { ::SetPropW(window, kObjectProperty, &orphanMark); }

bool IsOrphanMark(void* object) { return object == &orphanMark; }

HINSTANCE ModuleInstance() {
    HINSTANCE instance = g_module.GetModuleInstance();
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

}  // namespace fw::detail
