// Threads, events and named mutexes. A named mutex is seen by every process of the machine: its
// holders keep a shared lock on a file in the machine's run folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>
#include <map>
#include <thread>
#include "kernel_internal.h"

namespace winhost {
namespace {

class ThreadObject : public KernelObject {
public:
    Signal done;
    DWORD exitCode = STILL_ACTIVE;
    DWORD Wait(DWORD ms) override { return done.Wait(ms); }
};

class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool initial) : signal(manual, initial) {}
    Signal signal;
    DWORD Wait(DWORD ms) override { return signal.Wait(ms); }
};

class MutexObject : public KernelObject {
public:
    ~MutexObject() override {
        if (fd >= 0) close(fd);  // drops this holder's share of the machine-wide lock
    }
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
    int fd = -1;
};

std::mutex namedMutex;
std::map<std::u16string, std::weak_ptr<MutexObject>> namedMutexes;

// The run-folder file of a mutex name: its UTF-8 bytes hex-encoded, so any name is a file name.
std::string MutexFile(const std::u16string& name) {
    std::string folder = RunFolder() + "/mutex";
    mkdir(folder.c_str(), 0755);
    std::string utf8 = Utf16ToUtf8(name), hex;
    char buf[3];
    for (unsigned char c : utf8) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        hex += buf;
    }
    return folder + "/" + hex;
}

}  // namespace
}  // namespace winhost

using namespace winhost;

namespace {
thread_local std::shared_ptr<ThreadObject> currentThread;
}

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                      DWORD, LPDWORD threadId) {
    if (!start) return Fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
    auto object = std::make_shared<ThreadObject>();
    auto idReady = std::make_shared<Signal>();
    auto id = std::make_shared<DWORD>(0);
    try {
        std::thread([object, start, parameter, idReady, id] {
            *id = GetCurrentThreadId();
            idReady->Set();
            currentThread = object;
            // Ends the thread's life as Windows does even when it leaves through ExitThread.
            struct Finish {
                std::shared_ptr<ThreadObject> object;
                ~Finish() { object->done.Set(); }
            } finish{object};
            object->exitCode = start(parameter);
        }).detach();
    } catch (const std::system_error&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HANDLE>(nullptr));
    }
    idReady->Wait(INFINITE);
    if (threadId) *threadId = *id;
    return AddHandle(object);
}

extern "C" void WINAPI ExitThread(DWORD code) {
    if (currentThread) currentThread->exitCode = code;
    pthread_exit(nullptr);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD code) {
    auto object = GetHandleAs<ThreadObject>(thread);
    if (!object || !code) return Fail(ERROR_INVALID_HANDLE, FALSE);
    *code = object->done.IsSet() ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

extern "C" DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(syscall(SYS_gettid)); }

extern "C" void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        for (;;) pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
    return AddHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

extern "C" BOOL WINAPI SetEvent(HANDLE event) {
    auto object = GetHandleAs<EventObject>(event);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    object->signal.Set();
    return TRUE;
}

extern "C" BOOL WINAPI ResetEvent(HANDLE event) {
    auto object = GetHandleAs<EventObject>(event);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    object->signal.Reset();
    return TRUE;
}

// Creates or opens a mutex. For a name that some process of the machine already holds, the
// handle is returned with ERROR_ALREADY_EXISTS as the last error.
extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
    auto object = std::make_shared<MutexObject>();
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return AddHandle(object);
    }
    std::u16string key(name);
    std::lock_guard<std::mutex> lock(namedMutex);
    if (auto existing = namedMutexes[key].lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return AddHandle(existing);
    }
    object->fd = open(MutexFile(key).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (object->fd < 0) return Fail(ErrorFromErrno(errno), static_cast<HANDLE>(nullptr));
    // Whoever gets the exclusive lock is the first holder; everyone then keeps a shared one.
    bool existed = flock(object->fd, LOCK_EX | LOCK_NB) != 0;
    flock(object->fd, LOCK_SH);
    namedMutexes[key] = object;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return AddHandle(object);
}

extern "C" HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name) {
    std::u16string wide = FromAnsiArg(name);
    return CreateMutexW(sa, initialOwner, name ? wide.c_str() : nullptr);
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE mutex) {
    if (!GetHandleAs<MutexObject>(mutex)) return Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
