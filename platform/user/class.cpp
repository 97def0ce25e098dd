// Window classes: registration, lookup (names compare case-insensitively; a class of the process's
// own instance hides a system class of the same name) and the system classes the layer provides.
#include <algorithm>
#include "user_internal.h"
#include "winhost/host.h"

namespace winhost::user {
namespace {

// Holds every class, system and process, in registration order. Atoms count up from 0xC000 and are
// never handed out twice. systemDone makes the system classes register only once.
struct ClassTable {
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    bool systemDone = false;
};

ClassTable& Classes() {
    static ClassTable table;
    return table;
}

// Keeps the strings a registration points at alive inside the class record.
struct OwnedStrings {
    std::u16string className, menuName;
};
// Keyed by the class record's address, so the stored WNDCLASSEXW can point at copies that do not
// depend on the caller's buffers.
std::map<WindowClass*, OwnedStrings>& Strings() {
    static std::map<WindowClass*, OwnedStrings> strings;
    return strings;
}

// Both callers hold TreeLock. It copies wc, then points lpszClassName, and any string menu name,
// at the owned copies. An integer menu resource id is kept as it is.
std::shared_ptr<WindowClass> AddClass(const WNDCLASSEXW& wc, std::u16string name, bool system) {
    auto& t = Classes();
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::move(name);
    cls->atom = t.nextAtom++;
    cls->info = wc;
    cls->system = system;
    auto& owned = Strings()[cls.get()];
    owned.className = cls->name;
    cls->info.lpszClassName = owned.className.c_str();
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        owned.menuName = wc.lpszMenuName;
        cls->info.lpszMenuName = owned.menuName.c_str();
    }
    t.classes.push_back(cls);
    return cls;
}

}  // namespace

// An atom passed in place of a name is looked up under the lock. An unknown atom becomes "#" plus
// its decimal value. For example, atom 32770 is below 0xC000, so it is never in the table and
// gives "#32770", the dialog class's name. Null gives an empty name.
std::u16string ClassNameArg(LPCWSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        std::lock_guard lock(TreeLock());
        for (auto& c : Classes().classes)
            if (c->atom == atom) return c->name;
        return u"#" + Utf8ToUtf16(std::to_string(atom));
    }
    return name;
}

std::u16string TextArg(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// One wc is reused for every class, so a field not set again carries over. The first four classes
// get cbWndExtra sizeof(void*), and the dialog class gets DLGWINDOWEXTRA plus three pointers.
// hInstance stays null throughout.
void RegisterSystemClasses() {
    std::lock_guard lock(TreeLock());
    auto& t = Classes();
    if (t.systemDone) return;
    t.systemDone = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    AddClass(wc, u"Static", true);
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    AddClass(wc, u"Edit", true);
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    AddClass(wc, u"Button", true);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TreeViewProc;
    AddClass(wc, u"SysTreeView32", true);
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA + 3 * sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    AddClass(wc, u"#32770", true);
}

// A process class wins over a system class of the same name whatever their order. A system match
// is only remembered while the search goes on, and the first process match is returned at once.
std::shared_ptr<WindowClass> FindClass(std::u16string_view name, HINSTANCE instance) {
    RegisterSystemClasses();
    std::lock_guard lock(TreeLock());
    std::shared_ptr<WindowClass> system;
    for (auto& c : Classes().classes) {
        if (!EqualsNoCase(c->name, name)) continue;
        if (c->system) {
            system = c;
            continue;
        }
        // A process-local class is found whatever instance is asked for: one module per program here.
        (void)instance;
        return c;
    }
    return system;
}

}  // namespace winhost::user

using namespace winhost::user;

// cbSize must match exactly. Duplicates are checked only among process classes, so a process class
// may reuse a system name and then hides it in FindClass. The system classes are registered first,
// so they take the first atoms.
extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RegisterSystemClasses();
    std::u16string name = ClassNameArg(wc->lpszClassName);
    std::lock_guard lock(TreeLock());
    for (auto& c : Classes().classes)
        if (!c->system && winhost::EqualsNoCase(c->name, name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    return AddClass(*wc, name, false)->atom;
}

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) return 0;
    // Fields are copied in WNDCLASSEXW order, with no small icon. A null wc returns 0 without
    // setting a last error.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                   wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                   wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc) {
    if (!wc || !className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto cls = FindClass(ClassNameArg(className), instance);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = cls->info;
    wc->cbSize = sizeof(WNDCLASSEXW);
    return cls->atom;
}

// The instance is ignored and system classes cannot be removed. The class is refused while any
// top-level window in TopLevelWindows uses it.
extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
    std::u16string name = ClassNameArg(className);
    std::lock_guard lock(TreeLock());
    auto& list = Classes().classes;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->system || !winhost::EqualsNoCase((*it)->name, name)) continue;
        for (HWND h : TopLevelWindows()) {
            auto w = FindWindowRecord(h);
            if (w && w->cls == *it) {
                SetLastError(ERROR_CLASS_HAS_WINDOWS);
                return FALSE;
            }
        }
        list.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

// Looks at local records first, then at the windows RemoteWindows lists. The name is cut to
// maxCount-1 characters and terminated. For example, "Button" with maxCount 4 gives "But" and
// returns 3.
extern "C" int WINAPI GetClassNameW(HWND hwnd, LPWSTR name, int maxCount) {
    auto w = FindWindowRecord(hwnd);
    std::u16string n;
    if (w) {
        n = w->cls->name;
    } else {
        bool found = false;
        for (auto& r : RemoteWindows(false, true))
            if (r.handle == hwnd) n = r.cls, found = true;
        if (!found) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    if (!name || maxCount <= 0) return 0;
    int count = std::min<int>(static_cast<int>(n.size()), maxCount - 1);
    std::copy_n(n.data(), count, name);
    name[count] = 0;
    return count;
}

// Reads the class's shared record, so a value set through one window is seen through every window
// of that class. An unknown index gives 0.
extern "C" ULONG_PTR WINAPI GetClassLongPtrW(HWND hwnd, int index) {
    auto w = FindWindowRecord(hwnd);
    if (!w) return 0;
    const WNDCLASSEXW& i = w->cls->info;
    switch (index) {
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(i.hbrBackground);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(i.hCursor);
        case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(i.hIcon);
        case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(i.hIconSm);
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(i.lpfnWndProc);
        case GCL_STYLE: return i.style;
        case GCW_ATOM: return w->cls->atom;
    }
    return 0;
}

// Keeps only the low 32 bits.
extern "C" DWORD WINAPI GetClassLongW(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrW(hwnd, index)); }

extern "C" ULONG_PTR WINAPI SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    auto w = FindWindowRecord(hwnd);
    if (!w) return 0;
    std::lock_guard lock(TreeLock());
    WNDCLASSEXW& i = w->cls->info;
    // The old value is read before the switch. An unsupported index, such as GCLP_WNDPROC or
    // GCW_ATOM, returns 0 and leaves the class unchanged.
    ULONG_PTR old = GetClassLongPtrW(hwnd, index);
    switch (index) {
        case GCLP_HBRBACKGROUND: i.hbrBackground = reinterpret_cast<HBRUSH>(value); break;
        case GCLP_HCURSOR: i.hCursor = reinterpret_cast<HCURSOR>(value); break;
        case GCLP_HICON: i.hIcon = reinterpret_cast<HICON>(value); break;
        case GCLP_HICONSM: i.hIconSm = reinterpret_cast<HICON>(value); break;
        case GCL_STYLE: i.style = static_cast<UINT>(value); break;
        default: return 0;
    }
    return old;
}
