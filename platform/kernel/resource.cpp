// The resources of the program's own image and of loaded libraries. They live in the image's
// read-only data, so LockResource hands out pointers into the mapped file, never copies.
#include "kernel_internal.h"
#include "winhost/module_internal.h"
#include "winhost/resource_table.h"

namespace {

// Compares a resource name or type given to FindResource with a directory entry. Strings compare
// ignoring case; "#123" stands for the integer 123.
bool SameId(LPCWSTR wanted, const char16_t* entryName, uint16_t entryId) {
    if (IS_INTRESOURCE(wanted)) return !entryName && entryId == static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(wanted));
    if (wanted[0] == u'#') {
        unsigned value = 0;
        for (LPCWSTR p = wanted + 1; *p; ++p) {
            if (*p < u'0' || *p > u'9') return false;
            value = value * 10 + (*p - u'0');
            if (value > 0xFFFF) return false;
        }
        return !entryName && entryId == value;
    }
    return entryName && winhost::EqualsNoCase(wanted, entryName);
}

}  // namespace

using namespace winhost;

extern "C" HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    Module* m = ModuleFromHandle(module);
    if (!m) return Fail(ERROR_INVALID_HANDLE, static_cast<HRSRC>(nullptr));
    if (!name || !type) return Fail(ERROR_INVALID_PARAMETER, static_cast<HRSRC>(nullptr));
    const WinhostResourceDirectory* dir = m->resources;
    if (!dir) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, static_cast<HRSRC>(nullptr));
    bool typeSeen = false;
    for (uint32_t i = 0; i < dir->count; ++i) {
        const WinhostResource& r = dir->entries[i];
        if (!SameId(type, r.typeName, r.typeId)) continue;
        typeSeen = true;
        if (SameId(name, r.name, r.nameId)) return reinterpret_cast<HRSRC>(const_cast<WinhostResource*>(&r));
    }
    return Fail(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND, static_cast<HRSRC>(nullptr));
}

extern "C" HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    std::u16string n = IS_INTRESOURCE(name) ? std::u16string() : FromAnsiArg(name);
    std::u16string t = IS_INTRESOURCE(type) ? std::u16string() : FromAnsiArg(type);
    return FindResourceW(module, IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : n.c_str(),
                         IS_INTRESOURCE(type) ? reinterpret_cast<LPCWSTR>(type) : t.c_str());
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return Fail(ERROR_INVALID_HANDLE, static_cast<HGLOBAL>(nullptr));
    auto* r = reinterpret_cast<const WinhostResource*>(resource);
    return const_cast<unsigned char*>(r->begin);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) return Fail(ERROR_INVALID_HANDLE, 0u);
    auto* r = reinterpret_cast<const WinhostResource*>(resource);
    return static_cast<DWORD>(r->end - r->begin);
}

// Resources stay mapped with their image; freeing is a no-op that reports FALSE, as on 32-bit
// Windows.
extern "C" BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
