// The process's handle table. Handle values are small multiples of four, as on Windows, so a
// stale or made-up handle is refused rather than dereferenced.
#include <map>
#include "kernel_internal.h"

namespace winhost {
namespace {

// next starts at 0x100 and only ever grows by 4, so a value is never handed out twice and a closed
// handle stays unknown.
struct HandleTable {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // lives until exit; threads may still close handles
    return *table;
}

}  // namespace

// This is the default for objects that cannot be waited on: the wait fails.
DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

void Signal::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    // A manual-reset signal stays set, so every waiter may go on. An auto-reset one lets through
    // only one.
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void Signal::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Signal::IsSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

DWORD Signal::Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups and a signal that was already set before the wait
    // began.
    auto ready = [this] { return set_; };
    if (milliseconds == INFINITE) {
        changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
        return WAIT_TIMEOUT;
    }
    // Clearing the signal under the same lock means an auto-reset signal releases exactly one
    // waiter per Set.
    if (!manualReset_) set_ = false;
    return WAIT_OBJECT_0;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> GetHandleObject(HANDLE handle) {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return nullptr;
    // A shared owner is returned, so the object stays alive for a caller still using it after
    // another thread closes its handle.
    return it->second;
}

bool RemoveHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object;  // released outside the lock: destructors may close files
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) return false;
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return true;
}

}  // namespace winhost

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
    if (!winhost::RemoveHandle(handle)) return winhost::Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto object = winhost::GetHandleObject(handle);
    if (!object) return winhost::Fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
    // The wait runs outside the table lock, so other threads can add or close handles meanwhile.
    return object->Wait(milliseconds);
}
