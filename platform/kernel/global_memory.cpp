// GlobalAlloc and friends, as far as the clipboard needs them: a block carries its size and lock
// count in a header in front of the bytes, and a movable block's handle is its address (it never
// moves here), so GlobalLock on either kind gives the bytes. A handle the layer did not hand out
// fails with ERROR_INVALID_HANDLE instead of being trusted.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include "kernel_internal.h"

namespace {

struct Header {
    SIZE_T size;
    LONG locks;
    UINT flags;
};

std::mutex g_blocksMutex;
std::set<void*>& Blocks() {
    static std::set<void*> blocks;
    return blocks;
}

Header* HeaderOf(HGLOBAL memory) {
    std::lock_guard lock(g_blocksMutex);
    if (!memory || !Blocks().count(memory)) return nullptr;
    return reinterpret_cast<Header*>(static_cast<BYTE*>(memory) - sizeof(Header));
}

}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    auto* raw = static_cast<BYTE*>(std::malloc(sizeof(Header) + (bytes ? bytes : 1)));
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* h = reinterpret_cast<Header*>(raw);
    *h = Header{bytes, 0, flags};
    BYTE* data = raw + sizeof(Header);
    if (flags & GMEM_ZEROINIT) std::memset(data, 0, bytes);
    std::lock_guard lock(g_blocksMutex);
    Blocks().insert(data);
    return data;
}

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    Header* h = HeaderOf(memory);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (h->flags & GMEM_MOVEABLE) ++h->locks;
    return memory;
}

extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    Header* h = HeaderOf(memory);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TRUE while the block stays locked; FALSE with ERROR_SUCCESS once unlocked, as documented.
    if (h->locks > 0) --h->locks;
    SetLastError(h->locks == 0 ? ERROR_SUCCESS : GetLastError());
    return h->locks > 0;
}

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    Header* h = HeaderOf(memory);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return h->size;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    if (!memory) return nullptr;
    {
        std::lock_guard lock(g_blocksMutex);
        if (!Blocks().erase(memory)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
    }
    std::free(static_cast<BYTE*>(memory) - sizeof(Header));
    return nullptr;
}
