// Item identifier lists. The layer's shell namespace is the file system only, so a list is one
// item that carries a marker and the UTF-16 path, followed by the two-byte terminator. Lists are
// allocated with the task allocator, so ILFree and CoTaskMemFree both release them.
#include <cstring>
#include "shell_internal.h"

namespace winhost {
namespace {
constexpr BYTE kMarker[4] = {'W', 'H', 'F', 'S'};
}

PIDLIST_ABSOLUTE MakeItemList(const std::u16string& path) {
    size_t pathBytes = (path.size() + 1) * sizeof(WCHAR);
    size_t itemSize = sizeof(USHORT) + sizeof kMarker + pathBytes;
    if (itemSize > 0xFFFF) return nullptr;
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
    if (!bytes) return nullptr;
    USHORT cb = static_cast<USHORT>(itemSize), end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof cb, kMarker, sizeof kMarker);
    std::memcpy(bytes + sizeof cb + sizeof kMarker, path.c_str(), pathBytes);
    std::memcpy(bytes + itemSize, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

bool PathFromItemList(PCIDLIST_ABSOLUTE list, std::u16string& path) {
    if (!list) return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    USHORT cb;
    std::memcpy(&cb, bytes, sizeof cb);
    size_t header = sizeof cb + sizeof kMarker;
    if (cb < header + sizeof(WCHAR) || (cb - header) % sizeof(WCHAR) != 0) return false;
    if (std::memcmp(bytes + sizeof cb, kMarker, sizeof kMarker) != 0) return false;
    size_t chars = (cb - header) / sizeof(WCHAR);
    path.resize(chars);
    std::memcpy(path.data(), bytes + header, chars * sizeof(WCHAR));
    size_t nul = path.find(u'\0');
    if (nul == std::u16string::npos) return false;
    path.resize(nul);
    return true;
}

}  // namespace winhost

extern "C" void WINAPI ILFree(PIDLIST_ABSOLUTE list) { CoTaskMemFree(list); }
