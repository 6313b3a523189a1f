// Menus and accelerator tables: the items and their states, kept here.

#include "platform/display/win_menu.h"

#include "platform/display/menu_items.h"
#include "platform/display/qt_view.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A set sub makes this a pop-up item: MakeItem then leaves id at 0, and a search by command goes
// into the sub-menu instead of comparing the id.
struct MenuItem {
    UINT id = 0;
    UINT type = 0;   // MF_SEPARATOR, MFT_RADIOCHECK, MFT_RIGHTJUSTIFY
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MFS_DEFAULT
    std::wstring text;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;  // shown beside the text; not owned
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Menus and accelerator tables draw their handles from the same counter, so one value cannot name
// both.
struct MenuTable {
    std::map<std::uintptr_t, Menu> menus;
    std::uintptr_t next = 0x1000;
    std::map<HWND, HMENU> bars;
    std::map<std::uintptr_t, std::vector<ACCEL>> accels;
};

MenuTable& T() {
    static MenuTable table;
    return table;
}

// Gives null for an unknown or destroyed menu. Map entries stay in place when others are added or
// erased, so the pointer holds until this menu is destroyed.
Menu* Get(HMENU menu) {
    auto it = T().menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == T().menus.end() ? nullptr : &it->second;
}

HMENU Make(bool popup) {
    // The counter moves before use, so the first handle is 0x1004 and the next 0x1008. Values are
    // not handed out again after a destroy, so an old handle finds nothing.
    auto key = T().next += 4;
    T().menus[key].popup = popup;
    return reinterpret_cast<HMENU>(key);
}

// The item by command (searching sub-menus) or by position; its menu in *owner.
MenuItem* Find(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr) {
    Menu* m = Get(menu);
    if (!m) return nullptr;
    // A position counts in this menu alone; sub-menus are not entered. The returned pointer leads
    // into the items vector and is void once an item is added or removed there.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        return &m->items[item];
    }
    // This level is searched in full before any sub-menu, so its item wins over one with the same
    // id further down. Separators and pop-up items do not match by command.
    for (auto& it : m->items) {
        if (!it.sub && it.id == item && !(it.type & MF_SEPARATOR)) {
            if (owner) *owner = m;
            return &it;
        }
    }
    // Depth first, in item order; the innermost call sets *owner to the menu that really holds the
    // item.
    for (auto& it : m->items)
        if (it.sub)
            if (MenuItem* found = Find(it.sub, item, flags, owner)) return found;
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const wchar_t* text) {
    MenuItem item;
    // Just these bits are kept; others, such as MF_BYPOSITION or MF_POPUP, are dropped. Flags of 0
    // give an enabled, unchecked text item.
    item.type = flags & (MF_SEPARATOR | MFT_RADIOCHECK | MFT_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (flags & MF_POPUP) item.sub = reinterpret_cast<HMENU>(idOrPopup);
    else item.id = static_cast<UINT>(idOrPopup);
    if (text && !(flags & MF_SEPARATOR)) item.text = text;
    return item;
}

// Builds the menu from a template level; answers the index after the level's last entry.
int BuildLevel(HMENU menu, const MenuTemplate& t, int index) {
    // The template is a flat list in which a pop-up's entries follow it directly and MF_END marks
    // the last of a level. For File (pop-up), Open, Exit (end), Help (end), the outer call reads
    // File, the inner one reads Open and Exit and answers 3, and the outer goes on with Help and
    // answers 4.
    while (index < t.itemCount) {
        const MenuItemTemplate& entry = t.items[index++];
        if (entry.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            index = BuildLevel(sub, t, index);
            AppendMenuW(menu, (entry.flags & ~MF_END) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                        entry.text);
        } else {
            AppendMenuW(menu, entry.flags & ~MF_END, entry.id, entry.text);
        }
        // Tested after the sub-level is read, because a pop-up can itself be the last of its level
        // while its own entries still follow it.
        if (entry.flags & MF_END) break;
    }
    return index;
}

}  // namespace

namespace menuinternal {
std::vector<ItemView> Items(HMENU menu) {
    // Copies the items, so the result stays usable when the menu changes. An unknown menu looks
    // like an empty one.
    std::vector<ItemView> out;
    if (Menu* m = Get(menu))
        for (auto& it : m->items)
            out.push_back({it.id, it.type, it.state, it.text, it.sub, it.bitmap});
    return out;
}
}  // namespace menuinternal

HMENU CreateMenu() { return Make(false); }
HMENU CreatePopupMenu() { return Make(true); }

BOOL DestroyMenu(HMENU menu) {
    Menu* m = Get(menu);
    if (!m) return FALSE;
    // The sub-menu handles are copied out first because erasing the menu frees its items. Erasing
    // before the recursion also ends it should a menu contain itself: the second visit finds
    // nothing.
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.sub) subs.push_back(it.sub);
    T().menus.erase(reinterpret_cast<std::uintptr_t>(menu));
    for (HMENU sub : subs) DestroyMenu(sub);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Get(menu) ? TRUE : FALSE; }

HMENU LoadMenuW(HINSTANCE module, const wchar_t* name) {
    const MenuTemplate* t = FindMenuTemplate(module, ResourceId(name));
    if (!t) return nullptr;
    HMENU menu = CreateMenu();
    BuildLevel(menu, *t, 0);
    return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, const wchar_t* text) {
    Menu* m = Get(menu);
    if (!m) return FALSE;
    // With MF_POPUP the sub-menu now belongs to this menu, and DestroyMenu on this one destroys it
    // too.
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const wchar_t* text) {
    Menu* m = Get(menu);
    if (!m) return FALSE;
    // By command, position is the id of the item to insert before. That item may sit in a
    // sub-menu, and the new one then goes there, not into the menu passed in.
    if (!(flags & MF_BYPOSITION)) {
        Menu* owner = nullptr;
        MenuItem* at = Find(menu, position, flags, &owner);
        if (!at) return FALSE;
        // The pointer is turned into an index before the insert, which may move the items.
        owner->items.insert(owner->items.begin() + (at - owner->items.data()),
                            MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
        return TRUE;
    }
    // A position past the end appends: 10 in a menu of 3 items becomes 3.
    std::size_t at = std::min<std::size_t>(position, m->items.size());
    m->items.insert(m->items.begin() + static_cast<long>(at),
                    MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

// Takes the item out but leaves its sub-menu alive under its handle, for the caller to use or
// destroy. DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    MenuItem* item = Find(menu, position, flags, &owner);
    if (!item) return FALSE;
    owner->items.erase(owner->items.begin() + (item - owner->items.data()));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    MenuItem* item = Find(menu, position, flags, &owner);
    if (!item) return FALSE;
    // Read before the erase, after which item no longer points at this entry.
    HMENU sub = item->sub;
    owner->items.erase(owner->items.begin() + (item - owner->items.data()));
    if (sub) DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Get(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = Get(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = m->items[static_cast<std::size_t>(position)];
    // A pop-up item has no command id and answers -1, the same as a bad menu or position.
    return item.sub ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = Get(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<std::size_t>(position)].sub;
}

// Replaces both bits at once, so flags without either enable the item. The old bits are the
// answer: a grayed item enabled this way returns MF_GRAYED. -1 means there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return static_cast<UINT>(-1);
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return static_cast<DWORD>(-1);
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    Menu* m = Get(menu);
    if (!m) return FALSE;
    bool found = false;
    if (flags & MF_BYPOSITION) {
        // The range stops at the last item, and sub-menus are not touched.
        for (UINT i = first; i <= last && i < m->items.size(); ++i) {
            MenuItem& it = m->items[i];
            bool on = i == check;
            found |= on;
            it.state = on ? (it.state | MF_CHECKED) : (it.state & ~MF_CHECKED);
            if (on) it.type |= MFT_RADIOCHECK;
        }
        return found ? TRUE : FALSE;
    }
    // Each id is looked up through the sub-menus too, and absent ids are skipped. With 10 to 12
    // and check 11, items 10 and 12 lose their check and 11 gets it, along with the radio mark.
    // The radio type stays on an item that is unchecked later. The answer is TRUE if the item to
    // check was found.
    for (UINT id = first; id <= last; ++id) {
        MenuItem* it = Find(menu, id, MF_BYCOMMAND);
        if (!it) continue;
        bool on = id == check;
        found |= on;
        it->state = on ? (it->state | MF_CHECKED) : (it->state & ~MF_CHECKED);
        if (on) it->type |= MFT_RADIOCHECK;
    }
    return found ? TRUE : FALSE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return static_cast<UINT>(-1);
    UINT state = it->state | it->type;
    // For a sub-menu the item count sits above the low byte: 3 items add 0x300.
    if (it->sub) state |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it->sub)) << 8);
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, wchar_t* buffer, int size, UINT flags) {
    MenuItem* it = Find(menu, item, flags);
    if (!it) return 0;
    // Without a buffer the answer is the full length, less the terminator, so a caller can size
    // one.
    if (!buffer || size <= 0) return static_cast<int>(it->text.size());
    // One place is kept for the terminator: a size of 5 copies at most 4 characters and returns 4.
    int n = std::min<int>(size - 1, static_cast<int>(it->text.size()));
    std::wmemcpy(buffer, it->text.data(), static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const wchar_t* text) {
    // The item is built anew, so its data and bitmap go back to zero and all its states come from
    // flags.
    MenuItem* it = Find(menu, position, flags);
    if (!it) return FALSE;
    *it = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
    MenuItem* it = Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !info) return FALSE;
    // Fields not named in fMask are left as the caller had them.
    if (info->fMask & MIIM_STATE) info->fState = it->state;
    if (info->fMask & MIIM_ID) info->wID = it->id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->sub;
    if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
    if (info->fMask & MIIM_FTYPE) info->fType = it->type;
    if (info->fMask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
    // cch goes in as the buffer's size and comes out as the full text length, even if the text was
    // cut: "Open" with cch 3 stores "Op" and sets cch to 4. A null buffer just asks for the
    // length.
    if (info->fMask & MIIM_STRING) {
        if (info->dwTypeData && info->cch > 0) {
            std::size_t n = std::min<std::size_t>(info->cch - 1, it->text.size());
            std::wmemcpy(info->dwTypeData, it->text.data(), n);
            info->dwTypeData[n] = L'\0';
        }
        info->cch = static_cast<UINT>(it->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    MenuItem* it = Find(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !info) return FALSE;
    // A named field replaces the old value whole: setting the state with MFS_DEFAULT alone also
    // clears a check.
    if (info->fMask & MIIM_STATE) it->state = info->fState;
    if (info->fMask & MIIM_ID) it->id = info->wID;
    if (info->fMask & MIIM_SUBMENU) it->sub = info->hSubMenu;
    if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
    if (info->fMask & MIIM_FTYPE) it->type = info->fType;
    if (info->fMask & MIIM_BITMAP) it->bitmap = info->hbmpItem;
    // The text is read up to its terminator; cch is not looked at.
    if ((info->fMask & MIIM_STRING) && info->dwTypeData) it->text = info->dwTypeData;
    return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd)) return FALSE;
    // The menu the window had before is replaced, not destroyed. A null menu takes the bar away.
    T().bars[hwnd] = menu;
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    auto it = T().bars.find(hwnd);
    // An entry can outlive its window, so the window is checked as well.
    return it == T().bars.end() || !IsWindow(hwnd) ? nullptr : it->second;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto key = T().next += 4;
    // The entries are copied, so the caller's array may go away after the call.
    T().accels[key].assign(entries, entries + count);
    return reinterpret_cast<HACCEL>(key);
}

HACCEL LoadAcceleratorsW(HINSTANCE module, const wchar_t* name) {
    const AcceleratorTemplate* t = FindAcceleratorTemplate(module, ResourceId(name));
    return t ? CreateAcceleratorTableW(t->entries, t->entryCount) : nullptr;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return T().accels.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count) {
    auto it = T().accels.find(reinterpret_cast<std::uintptr_t>(table));
    if (it == T().accels.end()) return 0;
    int n = static_cast<int>(it->second.size());
    // A null array asks for the count, so the caller can make room and call again.
    if (!entries) return n;
    n = std::min(n, count);
    for (int i = 0; i < n; ++i) entries[i] = it->second[static_cast<std::size_t>(i)];
    return n;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    auto it = T().accels.find(reinterpret_cast<std::uintptr_t>(table));
    if (it == T().accels.end()) return 0;
    WPARAM mods = qtview::KeyModifiers(msg->lParam);
    // The state of the three modifier keys in the form of the fVirt bits. WM_SYSKEYDOWN counts as
    // Alt held whatever the modifiers say.
    BYTE have = static_cast<BYTE>(((mods & MK_SHIFT) ? FSHIFT : 0) |
                                  ((mods & MK_CONTROL) ? FCONTROL : 0) |
                                  ((mods & 0x20) || msg->message == WM_SYSKEYDOWN ? FALT : 0));
    for (const ACCEL& a : it->second) {
        if (!(a.fVirt & FVIRTKEY))
            continue;  // character entries are not made by this layer's input
        if (a.key != msg->wParam) continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Other fVirt bits are masked out of the comparison.
        if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != have) continue;
        // The 1 in the high word marks the command as coming from an accelerator. The handler runs
        // inside this call and may destroy the table, so the loop must not go on after it.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
