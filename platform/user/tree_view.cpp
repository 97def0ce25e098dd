// comctl32's tree view (SysTreeView32): items with text, a parameter and a child count, inserted
// first, last, sorted or after a sibling; expanding and collapsing (TVN_ITEMEXPANDING lets the
// parent fill an item's children on demand), one selected item (TVN_SELCHANGING/TVN_SELCHANGED),
// "+"/"-" boxes, a vertical scroll that keeps the selection in view, the mouse (click, double
// click, the wheel) and the keyboard (arrows, Home, End, Page Up/Down, + and -).
#include <algorithm>
#include <cstring>
#include "control_messages.h"

using namespace winhost::user;

namespace {

constexpr int kIndent = 19;  // pixels per level, the box centred in it
constexpr int kBox = 9;      // the "+"/"-" box

struct Item {
    HTREEITEM handle = nullptr;
    Item* parent = nullptr;
    std::vector<Item*> children;
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    int childCount = 0;  // cChildren: I_CHILDRENCALLBACK or a count; children present count too
};

struct TreeData : ControlData {
    HFONT font = nullptr;
    std::map<HTREEITEM, std::unique_ptr<Item>> items;
    std::vector<Item*> roots;
    Item* selected = nullptr;
    int top = 0;  // index of the first visible row
    uintptr_t next = 1;
    bool focused = false;
};

TreeData& DataOf(HWND hwnd) {
    auto w = FindWindowRecord(hwnd);
    if (!w->control) w->control = std::make_unique<TreeData>();
    return static_cast<TreeData&>(*w->control);
}

Item* Find(TreeData& d, HTREEITEM h) {
    auto it = d.items.find(h);
    return it == d.items.end() ? nullptr : it->second.get();
}

std::vector<Item*>& Siblings(TreeData& d, Item* item) { return item->parent ? item->parent->children : d.roots; }

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
}

bool HasChildren(const Item* item) { return !item->children.empty() || item->childCount != 0; }

// The rows shown: roots and the children of expanded items, in order, with their levels.
void Flatten(const std::vector<Item*>& list, int level, std::vector<std::pair<Item*, int>>& rows) {
    for (Item* i : list) {
        rows.emplace_back(i, level);
        if (i->state & TVIS_EXPANDED) Flatten(i->children, level + 1, rows);
    }
}
std::vector<std::pair<Item*, int>> Rows(TreeData& d) {
    std::vector<std::pair<Item*, int>> rows;
    Flatten(d.roots, 0, rows);
    return rows;
}

int RowHeight(HWND hwnd) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (HFONT f = DataOf(hwnd).font) SelectObject(dc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    DeleteDC(dc);
    return std::max<int>(16, tm.tmHeight + 4);
}

int VisibleRows(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(Height(r)) / RowHeight(hwnd));
}

bool LinesAtRoot(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE) & TVS_LINESATROOT; }

// Where a row's level starts: with TVS_LINESATROOT the roots get a box column too.
int LevelX(HWND hwnd, int level) { return (level + (LinesAtRoot(hwnd) ? 1 : 0)) * kIndent + 2; }

int TextWidth(HWND hwnd, const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (HFONT f = DataOf(hwnd).font) SelectObject(dc, f);
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    DeleteDC(dc);
    return s.cx;
}

void FillItem(const Item* item, TVITEMW& out) {
    out.hItem = item->handle;
    out.state = item->state;
    out.lParam = item->param;
    out.cChildren = item->childCount == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (HasChildren(item) ? 1 : 0);
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
}

LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, const Item* oldItem, const Item* newItem) {
    NMTREEVIEWW nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    nm.hdr.code = code;
    nm.action = action;
    if (oldItem) FillItem(oldItem, nm.itemOld);
    if (newItem) FillItem(newItem, nm.itemNew);
    return SendMessageW(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void NotifySimple(HWND hwnd, UINT code) {
    NMHDR nm{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    SendMessageW(GetParent(hwnd), WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void EnsureVisible(HWND hwnd, Item* item) {
    auto& d = DataOf(hwnd);
    // Expands the ancestors first, as Windows does.
    for (Item* p = item->parent; p; p = p->parent) p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    auto rows = Rows(d);
    int index = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == item) index = static_cast<int>(i);
    int shown = VisibleRows(hwnd);
    if (index < d.top) d.top = index;
    if (index >= d.top + shown) d.top = index - shown + 1;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void ClampTop(HWND hwnd) {
    auto& d = DataOf(hwnd);
    int count = static_cast<int>(Rows(d).size());
    d.top = std::max(0, std::min(d.top, count - VisibleRows(hwnd)));
}

bool Select(HWND hwnd, Item* item, UINT action) {
    auto& d = DataOf(hwnd);
    if (item == d.selected) {
        if (item) EnsureVisible(hwnd, item);
        return true;
    }
    if (NotifyTree(hwnd, TVN_SELCHANGINGW, action, d.selected, item)) return false;
    Item* old = d.selected;
    if (Find(d, old ? old->handle : nullptr) != old) old = nullptr;
    if (old) old->state &= ~TVIS_SELECTED;
    d.selected = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        EnsureVisible(hwnd, item);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyTree(hwnd, TVN_SELCHANGEDW, action, old, item);
    return true;
}

bool Expand(HWND hwnd, Item* item, UINT how) {
    auto& d = DataOf(hwnd);
    bool expanded = item->state & TVIS_EXPANDED;
    UINT action = how & 3;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if ((action == TVE_EXPAND) == expanded) return false;
    if (action == TVE_EXPAND && !HasChildren(item)) return false;
    // The parent may fill the children now, or refuse.
    if (NotifyTree(hwnd, TVN_ITEMEXPANDINGW, action, nullptr, item)) return false;
    if (Find(d, item->handle) != item) return false;
    if (action == TVE_EXPAND) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~TVIS_EXPANDED;
        // A selection inside the collapsed part moves up to the item.
        for (Item* s = d.selected ? d.selected->parent : nullptr; s; s = s->parent)
            if (s == item) {
                Select(hwnd, item, TVC_UNKNOWN);
                break;
            }
    }
    ClampTop(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyTree(hwnd, TVN_ITEMEXPANDEDW, action, nullptr, item);
    return true;
}

void Delete(TreeData& d, Item* item) {
    for (Item* c : std::vector<Item*>(item->children)) Delete(d, c);
    auto& sib = Siblings(d, item);
    sib.erase(std::remove(sib.begin(), sib.end(), item), sib.end());
    if (d.selected == item) d.selected = nullptr;
    d.items.erase(item->handle);
}

HTREEITEM Insert(HWND hwnd, const TVINSERTSTRUCTW& in) {
    auto& d = DataOf(hwnd);
    Item* parent = nullptr;
    if (in.hParent && in.hParent != TVI_ROOT) {
        parent = Find(d, in.hParent);
        if (!parent) return nullptr;
    }
    auto item = std::make_unique<Item>();
    item->handle = reinterpret_cast<HTREEITEM>(d.next++);
    item->parent = parent;
    const TVITEMW& t = in.item;
    if ((t.mask & TVIF_TEXT) && t.pszText) item->text = t.pszText;
    if (t.mask & TVIF_PARAM) item->param = t.lParam;
    if (t.mask & TVIF_CHILDREN) item->childCount = t.cChildren;
    if (t.mask & TVIF_STATE) item->state = t.state & t.stateMask & ~TVIS_SELECTED;
    std::vector<Item*>& list = parent ? parent->children : d.roots;
    auto at = list.end();
    if (in.hInsertAfter == TVI_FIRST) {
        at = list.begin();
    } else if (in.hInsertAfter == TVI_SORT) {
        // Sorted by text without regard to case, as the shell lists folders.
        at = std::find_if(list.begin(), list.end(), [&](Item* o) { return LessNoCase(item->text, o->text); });
    } else if (in.hInsertAfter && in.hInsertAfter != TVI_LAST) {
        auto after = std::find(list.begin(), list.end(), Find(d, in.hInsertAfter));
        if (after != list.end()) at = after + 1;
    }
    Item* raw = item.get();
    list.insert(at, raw);
    d.items[raw->handle] = std::move(item);
    InvalidateRect(hwnd, nullptr, TRUE);
    return raw->handle;
}

void Paint(HWND hwnd, HDC dc) {
    auto& d = DataOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ old = d.font ? SelectObject(dc, d.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    int h = RowHeight(hwnd);
    auto rows = Rows(d);
    bool buttons = GetWindowLongW(hwnd, GWL_STYLE) & TVS_HASBUTTONS;
    bool showSel = d.focused || (GetWindowLongW(hwnd, GWL_STYLE) & TVS_SHOWSELALWAYS);
    HBRUSH boxBrush = CreateSolidBrush(RGB(145, 145, 145));
    HBRUSH signBrush = CreateSolidBrush(RGB(0, 0, 0));
    for (int i = d.top, y = 0; i < static_cast<int>(rows.size()) && y < client.bottom; ++i, y += h) {
        auto [item, level] = rows[static_cast<size_t>(i)];
        int x = LevelX(hwnd, level);
        if (buttons && HasChildren(item) && (level > 0 || LinesAtRoot(hwnd))) {
            int cx = x - kIndent / 2 - 1, cy = y + h / 2;
            RECT box{cx - kBox / 2, cy - kBox / 2, cx + kBox / 2 + 1, cy + kBox / 2 + 1};
            RECT inner = box;
            InflateRect(&inner, -1, -1);
            FillRect(dc, &box, boxBrush);
            FillRect(dc, &inner, GetSysColorBrush(COLOR_WINDOW));
            RECT minus{cx - 2, cy, cx + 3, cy + 1};
            FillRect(dc, &minus, signBrush);
            if (!(item->state & TVIS_EXPANDED)) {
                RECT plus{cx, cy - 2, cx + 1, cy + 3};
                FillRect(dc, &plus, signBrush);
            }
        }
        RECT label{x, y, x + TextWidth(hwnd, item->text) + 4, y + h};
        bool sel = item == d.selected && showSel;
        if (sel) FillRect(dc, &label, GetSysColorBrush(d.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, sel && d.focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
        RECT text = label;
        text.left += 2;
        DrawTextW(dc, item->text.c_str(), static_cast<int>(item->text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // A thin bar at the right says how much of the list is shown when it does not fit.
    int total = static_cast<int>(rows.size()), shown = VisibleRows(hwnd);
    if (total > shown && client.bottom > 0) {
        RECT track{client.right - 6, 0, client.right, client.bottom};
        FillRect(dc, &track, GetSysColorBrush(COLOR_BTNFACE));
        RECT thumb{client.right - 5, client.bottom * d.top / total, client.right - 1,
                   client.bottom * std::min(total, d.top + shown) / total};
        FillRect(dc, &thumb, boxBrush);
    }
    DeleteObject(boxBrush);
    DeleteObject(signBrush);
    if (old) SelectObject(dc, old);
}

// The item at a client point and what part of it.
Item* HitTest(HWND hwnd, POINT p, UINT& flags) {
    auto& d = DataOf(hwnd);
    flags = TVHT_NOWHERE;
    if (p.y < 0) return nullptr;
    auto rows = Rows(d);
    int index = d.top + p.y / RowHeight(hwnd);
    if (index >= static_cast<int>(rows.size())) return nullptr;
    auto [item, level] = rows[static_cast<size_t>(index)];
    int x = LevelX(hwnd, level);
    if (p.x >= x + TextWidth(hwnd, item->text) + 4) flags = TVHT_ONITEMRIGHT;
    else if (p.x >= x) flags = TVHT_ONITEMLABEL;
    else if (p.x >= x - kIndent) flags = TVHT_ONITEMBUTTON;
    else flags = TVHT_ONITEMINDENT;
    return item;
}

void KeyDown(HWND hwnd, UINT vk) {
    auto& d = DataOf(hwnd);
    auto rows = Rows(d);
    if (rows.empty()) return;
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == d.selected) index = static_cast<int>(i);
    int last = static_cast<int>(rows.size()) - 1, page = std::max(1, VisibleRows(hwnd) - 1);
    Item* cur = index >= 0 ? rows[static_cast<size_t>(index)].first : nullptr;
    auto go = [&](int i) { Select(hwnd, rows[static_cast<size_t>(std::clamp(i, 0, last))].first, TVC_BYKEYBOARD); };
    switch (vk) {
        case VK_UP: go(index < 0 ? 0 : index - 1); break;
        case VK_DOWN: go(index + 1); break;
        case VK_HOME: go(0); break;
        case VK_END: go(last); break;
        case VK_PRIOR: go(index - page); break;
        case VK_NEXT: go(index + page); break;
        case VK_RIGHT:
        case VK_ADD:
            if (!cur) break;
            if (!(cur->state & TVIS_EXPANDED)) Expand(hwnd, cur, TVE_EXPAND);
            else if (vk == VK_RIGHT && !cur->children.empty()) Select(hwnd, cur->children.front(), TVC_BYKEYBOARD);
            break;
        case VK_LEFT:
        case VK_SUBTRACT:
            if (!cur) break;
            if (cur->state & TVIS_EXPANDED) Expand(hwnd, cur, TVE_COLLAPSE);
            else if (vk == VK_LEFT && cur->parent) Select(hwnd, cur->parent, TVC_BYKEYBOARD);
            break;
    }
}

}  // namespace

namespace winhost::user {

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result; AnswerCommonControlMessage(hwnd, message, wParam, lParam, DataOf, Paint, result)) return result;
    switch (message) {
        case WM_CREATE:
            DataOf(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            DataOf(hwnd).focused = message == WM_SETFOCUS;
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifySimple(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd);
            UINT flags;
            Item* item = HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, flags);
            if (!item) return 0;
            if (flags == TVHT_ONITEMBUTTON) {
                Expand(hwnd, item, TVE_TOGGLE);
                return 0;
            }
            if (flags == TVHT_ONITEMINDENT) return 0;
            HTREEITEM h = item->handle;
            Select(hwnd, item, TVC_BYMOUSE);
            if (message == WM_LBUTTONDBLCLK) {
                NotifySimple(hwnd, NM_DBLCLK);
                if (Item* again = Find(DataOf(hwnd), h)) Expand(hwnd, again, TVE_TOGGLE);
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            auto& d = DataOf(hwnd);
            d.top -= 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            ClampTop(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<UINT>(wParam));
            return 0;
        case WM_SIZE:
            ClampTop(hwnd);
            return 0;
        case TVM_INSERTITEMW:
            return lParam ? reinterpret_cast<LRESULT>(Insert(hwnd, *reinterpret_cast<const TVINSERTSTRUCTW*>(lParam))) : 0;
        case TVM_DELETEITEM: {
            auto& d = DataOf(hwnd);
            auto h = reinterpret_cast<HTREEITEM>(lParam);
            if (!h || h == TVI_ROOT) {
                d.items.clear();
                d.roots.clear();
                d.selected = nullptr;
                d.top = 0;
            } else {
                Item* item = Find(d, h);
                if (!item) return FALSE;
                Delete(d, item);
                ClampTop(hwnd);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TVM_EXPAND: {
            Item* item = Find(DataOf(hwnd), reinterpret_cast<HTREEITEM>(lParam));
            return item && Expand(hwnd, item, static_cast<UINT>(wParam));
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(DataOf(hwnd).items.size());
        case TVM_GETNEXTITEM: {
            auto& d = DataOf(hwnd);
            Item* item = Find(d, reinterpret_cast<HTREEITEM>(lParam));
            Item* found = nullptr;
            auto rows = Rows(d);
            auto rowOf = [&](Item* i) {
                for (size_t k = 0; k < rows.size(); ++k)
                    if (rows[k].first == i) return static_cast<int>(k);
                return -1;
            };
            switch (wParam) {
                case TVGN_ROOT: found = d.roots.empty() ? nullptr : d.roots.front(); break;
                case TVGN_CARET: found = d.selected; break;
                case TVGN_PARENT: found = item ? item->parent : nullptr; break;
                case TVGN_CHILD:
                    if (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) found = d.roots.empty() ? nullptr : d.roots.front();
                    else if (item && !item->children.empty()) found = item->children.front();
                    break;
                case TVGN_NEXT:
                case TVGN_PREVIOUS:
                    if (item) {
                        auto& sib = Siblings(d, item);
                        auto it = std::find(sib.begin(), sib.end(), item);
                        if (wParam == TVGN_NEXT && it + 1 < sib.end()) found = *(it + 1);
                        if (wParam == TVGN_PREVIOUS && it != sib.begin()) found = *(it - 1);
                    }
                    break;
                case TVGN_FIRSTVISIBLE:
                    found = d.top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(d.top)].first : nullptr;
                    break;
                case TVGN_NEXTVISIBLE:
                case TVGN_PREVIOUSVISIBLE: {
                    int k = item ? rowOf(item) : -1;
                    if (k >= 0) {
                        k += wParam == TVGN_NEXTVISIBLE ? 1 : -1;
                        if (k >= 0 && k < static_cast<int>(rows.size())) found = rows[static_cast<size_t>(k)].first;
                    }
                    break;
                }
            }
            return reinterpret_cast<LRESULT>(found ? found->handle : nullptr);
        }
        case TVM_SELECTITEM: {
            if (wParam != TVGN_CARET) return FALSE;
            auto& d = DataOf(hwnd);
            Item* item = lParam ? Find(d, reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
            if (lParam && !item) return FALSE;
            return Select(hwnd, item, TVC_UNKNOWN);
        }
        case TVM_ENSUREVISIBLE: {
            Item* item = Find(DataOf(hwnd), reinterpret_cast<HTREEITEM>(lParam));
            if (item) EnsureVisible(hwnd, item);
            return item != nullptr;
        }
        case TVM_GETITEMW: {
            auto* t = reinterpret_cast<TVITEMW*>(lParam);
            Item* item = t ? Find(DataOf(hwnd), t->hItem) : nullptr;
            if (!item) return FALSE;
            if ((t->mask & TVIF_TEXT) && t->pszText && t->cchTextMax > 0) {
                size_t n = std::min(item->text.size(), static_cast<size_t>(t->cchTextMax - 1));
                std::copy_n(item->text.data(), n, t->pszText);
                t->pszText[n] = 0;
            }
            if (t->mask & TVIF_STATE) t->state = item->state & (t->stateMask ? t->stateMask : ~0u);
            if (t->mask & TVIF_PARAM) t->lParam = item->param;
            if (t->mask & TVIF_CHILDREN) t->cChildren = item->childCount == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (HasChildren(item) ? 1 : 0);
            return TRUE;
        }
        case TVM_SETITEMW: {
            auto* t = reinterpret_cast<const TVITEMW*>(lParam);
            Item* item = t ? Find(DataOf(hwnd), t->hItem) : nullptr;
            if (!item) return FALSE;
            if ((t->mask & TVIF_TEXT) && t->pszText) item->text = t->pszText;
            if (t->mask & TVIF_PARAM) item->param = t->lParam;
            if (t->mask & TVIF_CHILDREN) item->childCount = t->cChildren;
            if (t->mask & TVIF_STATE) {
                UINT m = t->stateMask & ~TVIS_SELECTED;
                item->state = (item->state & ~m) | (t->state & m);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TVM_GETITEMRECT: {
            // In: the item's handle at the rectangle's start; TRUE asks for the label only.
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return FALSE;
            HTREEITEM h;
            std::memcpy(&h, r, sizeof h);
            auto& d = DataOf(hwnd);
            auto rows = Rows(d);
            int height = RowHeight(hwnd);
            for (size_t k = 0; k < rows.size(); ++k) {
                if (rows[k].first->handle != h) continue;
                int y = (static_cast<int>(k) - d.top) * height;
                RECT client;
                GetClientRect(hwnd, &client);
                int x = LevelX(hwnd, rows[k].second);
                *r = wParam ? RECT{x, y, x + TextWidth(hwnd, rows[k].first->text) + 4, y + height}
                            : RECT{0, y, client.right, y + height};
                return TRUE;
            }
            return FALSE;
        }
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info) return 0;
            Item* item = HitTest(hwnd, info->pt, info->flags);
            info->hItem = item ? item->handle : nullptr;
            return reinterpret_cast<LRESULT>(info->hItem);
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace winhost::user
