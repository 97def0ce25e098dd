// SHBrowseForFolderW: the folder browser as a modal dialog drawn by the layer. It shows the caller's
// title line above a tree of "此电脑", the machine's drives and their folders (filled when an item
// is first expanded, sorted, hidden and system folders left out), with OK and Cancel. The dialog
// draws its own caption band, as the layer's windows have no non-client area.
#include <algorithm>
#include <vector>
#include "shell_internal.h"

namespace winhost {
namespace {

constexpr int kWidth = 340, kHeight = 400, kCaption = 32;
constexpr int kTreeId = 100, kTitleId = 101;
constexpr RECT kTreeRect{17, 87, 323, 339};
constexpr RECT kTitleRect{16, 44, 324, 82};
constexpr RECT kOkRect{148, 354, 228, 380};
constexpr RECT kCancelRect{236, 354, 316, 380};
constexpr RECT kCloseBox{kWidth - 46, 1, kWidth - 1, kCaption};

const char16_t kCaptionText[] = u"浏览文件夹";
const char16_t kThisPc[] = u"此电脑";

struct Browser {
    LPBROWSEINFOW info = nullptr;
    HWND tree = nullptr, ok = nullptr;
    std::vector<std::u16string> paths;  // an item's lParam indexes this; 0 is "此电脑" (no path)
    std::vector<bool> filled;           // children listed
    std::u16string picked;
    std::u16string pickedName;
};

Browser* BrowserOf(HWND dlg) { return reinterpret_cast<Browser*>(GetWindowLongPtrW(dlg, GWLP_USERDATA)); }

// Hidden and system folders stay out; the machine folder keeps no such flag for folders, so a
// name starting with a dot counts as hidden, as on the host.
bool ListedFolder(const WIN32_FIND_DATAW& f) {
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (f.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
    return f.cFileName[0] != u'.';
}

// The folders shown inside `path` (a drive root ends with a backslash); stops after `limit`.
std::vector<std::u16string> SubFolders(const std::u16string& path, size_t limit = SIZE_MAX) {
    std::vector<std::u16string> names;
    std::u16string pattern = path + (path.back() == u'\\' ? u"*" : u"\\*");
    WIN32_FIND_DATAW f;
    HANDLE find = FindFirstFileW(pattern.c_str(), &f);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (ListedFolder(f)) names.push_back(f.cFileName);
    } while (names.size() < limit && FindNextFileW(find, &f));
    FindClose(find);
    return names;
}

HTREEITEM AddItem(Browser& b, HTREEITEM parent, const std::u16string& text, std::u16string path, bool children,
                  HTREEITEM after) {
    b.paths.push_back(std::move(path));
    b.filled.push_back(false);
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    in.item.pszText = const_cast<LPWSTR>(text.c_str());
    in.item.lParam = static_cast<LPARAM>(b.paths.size() - 1);
    in.item.cChildren = children ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(SendMessageW(b.tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

std::u16string DriveName(char16_t letter) { return std::u16string(u"本地磁盘 (") + letter + u":)"; }

// Fills an item's children the first time it opens: the drives under "此电脑", folders elsewhere.
void Fill(Browser& b, HTREEITEM item, size_t index) {
    if (index >= b.filled.size() || b.filled[index]) return;
    b.filled[index] = true;
    if (index == 0) {
        // Drives of the machine folder (Z:, the host's own root, is not one of them).
        for (char16_t letter = u'C'; letter <= u'Y'; ++letter) {
            std::u16string root = std::u16string(1, letter) + u":\\";
            DWORD attrs = GetFileAttributesW(root.c_str());
            if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) continue;
            AddItem(b, item, DriveName(letter), root, !SubFolders(root, 1).empty(), TVI_LAST);
        }
        return;
    }
    std::u16string path = b.paths[index];
    for (const std::u16string& name : SubFolders(path)) {
        std::u16string child = path + (path.back() == u'\\' ? u"" : u"\\") + name;
        AddItem(b, item, name, child, !SubFolders(child, 1).empty(), TVI_SORT);
    }
}

size_t IndexOf(HWND tree, HTREEITEM item) {
    TVITEMW t{};
    t.mask = TVIF_PARAM;
    t.hItem = item;
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&t))) return SIZE_MAX;
    return static_cast<size_t>(t.lParam);
}

// OK is offered for what can be returned: with BIF_RETURNONLYFSDIRS only a drive or a folder.
void UpdateOk(Browser& b) {
    auto sel = reinterpret_cast<HTREEITEM>(SendMessageW(b.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    size_t index = sel ? IndexOf(b.tree, sel) : SIZE_MAX;
    bool fileSystem = index != SIZE_MAX && index < b.paths.size() && !b.paths[index].empty();
    bool onlyDirs = b.info->ulFlags & BIF_RETURNONLYFSDIRS;
    EnableWindow(b.ok, index != SIZE_MAX && (fileSystem || !onlyDirs));
}

void Frame(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (auto& e : edges) FillRect(dc, &e, brush);
    DeleteObject(brush);
}

void PaintDialog(HWND dlg, HDC dc) {
    RECT r;
    GetClientRect(dlg, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT band{0, 0, r.right, kCaption};
    FillRect(dc, &band, GetSysColorBrush(COLOR_WINDOW));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text{12, 0, kCloseBox.left, kCaption};
    DrawTextW(dc, kCaptionText, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RECT close = kCloseBox;
    DrawTextW(dc, u"\u2715", -1, &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    RECT treeFrame = kTreeRect;
    InflateRect(&treeFrame, 1, 1);
    Frame(dc, treeFrame, RGB(130, 135, 144));
    Frame(dc, r, RGB(0, 120, 215));
}

// Centred on the owner (on the work area without one), kept on the work area.
void Centre(HWND dlg, HWND owner) {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    if (owner && IsWindow(owner)) GetWindowRect(owner, &around);
    int x = (around.left + around.right - kWidth) / 2, y = (around.top + around.bottom - kHeight) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - kWidth));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - kHeight));
    SetWindowPos(dlg, nullptr, x, y, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Control(HWND dlg, LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, SendMessageW(dlg, WM_GETFONT, 0, 0), FALSE);
    return c;
}

void Init(HWND dlg, Browser& b) {
    SetWindowLongPtrW(dlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    SetWindowTextW(dlg, kCaptionText);
    Centre(dlg, b.info->hwndOwner);
    Control(dlg, WC_STATICW, b.info->lpszTitle ? b.info->lpszTitle : u"", SS_LEFT | SS_NOPREFIX, kTitleRect, kTitleId);
    b.tree = Control(dlg, WC_TREEVIEWW, u"", WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, kTreeRect, kTreeId);
    b.ok = Control(dlg, WC_BUTTONW, u"确定", WS_TABSTOP | BS_DEFPUSHBUTTON, kOkRect, IDOK);
    Control(dlg, WC_BUTTONW, u"取消", WS_TABSTOP | BS_PUSHBUTTON, kCancelRect, IDCANCEL);
    HTREEITEM pc = AddItem(b, TVI_ROOT, kThisPc, u"", true, TVI_LAST);
    SendMessageW(b.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(pc));
    SendMessageW(b.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pc));
    UpdateOk(b);
    SetFocus(b.tree);
}

void Pick(HWND dlg, Browser& b) {
    if (!IsWindowEnabled(b.ok)) return;
    auto sel = reinterpret_cast<HTREEITEM>(SendMessageW(b.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    size_t index = sel ? IndexOf(b.tree, sel) : SIZE_MAX;
    if (index >= b.paths.size()) return;
    b.picked = b.paths[index];
    WCHAR name[MAX_PATH] = {};
    TVITEMW t{};
    t.mask = TVIF_TEXT;
    t.hItem = sel;
    t.pszText = name;
    t.cchTextMax = MAX_PATH;
    SendMessageW(b.tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&t));
    b.pickedName = name;
    EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK BrowserProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    Browser* b = BrowserOf(dlg);
    switch (message) {
        case WM_INITDIALOG:
            Init(dlg, *reinterpret_cast<Browser*>(lParam));
            return FALSE;  // the tree has the focus
        case WM_ERASEBKGND:
            PaintDialog(dlg, reinterpret_cast<HDC>(wParam));
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_NCHITTEST: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(dlg, &p);
            if (p.y >= 0 && p.y < kCaption && !PtInRect(&kCloseBox, p)) {
                SetWindowLongPtrW(dlg, DWLP_MSGRESULT, HTCAPTION);
                return TRUE;
            }
            return FALSE;
        }
        case WM_LBUTTONUP: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&kCloseBox, p)) EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (!b || !hdr || hdr->hwndFrom != b->tree) return FALSE;
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            if (hdr->code == TVN_ITEMEXPANDINGW && nm->action == TVE_EXPAND)
                Fill(*b, nm->itemNew.hItem, static_cast<size_t>(nm->itemNew.lParam));
            if (hdr->code == TVN_SELCHANGEDW) UpdateOk(*b);
            SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && b) Pick(dlg, *b);
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dlg, IDCANCEL);
            return TRUE;
    }
    return FALSE;
}

// An empty template in the DIALOG form with the dialog font; the controls are made in
// WM_INITDIALOG at pixel positions.
std::vector<WORD> Template() {
    std::vector<WORD> t;
    auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    dword(WS_POPUP | DS_MODALFRAME | DS_SETFONT);
    dword(0);
    t.push_back(0);                // no controls
    t.insert(t.end(), {0, 0, 0, 0});  // placed in WM_INITDIALOG
    t.push_back(0);                // no menu
    t.push_back(0);                // the dialog class
    for (const char16_t* c = kCaptionText; *c; ++c) t.push_back(*c);
    t.push_back(0);
    t.push_back(9);  // points
    for (const char16_t* c = u"MS Shell Dlg"; *c; ++c) t.push_back(*c);
    t.push_back(0);
    return t;
}

}  // namespace
}  // namespace winhost

using namespace winhost;

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info) {
    if (!info) return nullptr;
    Browser b;
    b.info = info;
    std::vector<WORD> t = Template();
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), info->hwndOwner,
                                             BrowserProc, reinterpret_cast<LPARAM>(&b));
    // "此电脑" (offered without BIF_RETURNONLYFSDIRS) is an item with no file-system path.
    if (result != IDOK) return nullptr;
    if (info->pszDisplayName) {
        size_t n = std::min<size_t>(b.pickedName.size(), MAX_PATH - 1);
        std::copy_n(b.pickedName.data(), n, info->pszDisplayName);
        info->pszDisplayName[n] = 0;
    }
    info->iImage = 0;
    return MakeItemList(b.picked);
}
