/*
 * Keeps one record per command id and carries it to whatever shows that command. The setters
 * change the record and mark its element types dirty; UpdateNow then pushes dirty types to tool
 * bars and dialog controls, from OnIdle or just before a menu opens. Pop-up items are not pushed:
 * OnInitMenuPopup, reached through the windows hooked by HookWindow, writes them from the records
 * each time a menu opens. Commands must be registered with AddUpdateElement before a setter can
 * change them, and idle updates run only while a message loop is set.
 */
#include "app_ui/zo_ui_update.h"

#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_window_display.h"
#include "platform/ui_script.h"

#include <algorithm>
#include <string>

namespace {

// Counted from the opened menu at depth 0. Sub-menus below a menu at depth 10 are not visited and
// count as enabled.
constexpr int kMaxMenuDepth = 10;

// Gives an empty text for a key it has no name for, and LoadAccelTexts skips such entries.
std::wstring KeyName(WORD key) {
    switch (key) {
    case 13: return L"Enter";
    case 27: return L"Esc";
    case 32: return L"Space";
    case 33: return L"PgUp";
    case 34: return L"PgDown";
    case 35: return L"End";
    case 36: return L"Home";
    case 37: return L"Left";
    case 38: return L"Up";
    case 39: return L"Right";
    case 40: return L"Down";
    case 45: return L"Ins";
    case 46: return L"Del";
    case 190: return L"Period";
    default: break;
    }
    // F keys run from 112 to 130, so 112 gives F1, 123 gives F12 and 130 gives F19.
    if (key >= 112 && key <= 130) return L"F" + std::to_wstring(key - 111);
    if ((key >= L'0' && key <= L'9') || (key >= L'A' && key <= L'Z'))
        return std::wstring(1, static_cast<wchar_t>(key));
    return {};
}

}  // namespace

ZoUiUpdate::ZoUiUpdate(IZoQueryInterface* registry) : registry_(registry) {}

// The loop and the hooked windows hold pointers to this object, so both must let go of it before
// it is destroyed. Hooks whose window is already gone have a null m_hWnd and need no
// unsubclassing.
ZoUiUpdate::~ZoUiUpdate() {
    if (loop_) loop_->RemoveIdleHandler(this);
    for (auto& [number, window] : hooked_)
        if (window->m_hWnd) window->UnsubclassWindow();
}

// The pointer leads into the vector, so it must not be kept across adding or removing an element.
ZoUiUpdate::Element* ZoUiUpdate::Find(UINT id) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [id](const Element& e) { return e.id == id; });
    return it == elements_.end() ? nullptr : &*it;
}

// The type bits serve twice: in the element's state they say which displays are out of date for
// it, and in dirtyTypes_ they tell UpdateNow which kinds to visit. They lie below 0x100, so they
// do not collide with the state bits from kDisabled up.
void ZoUiUpdate::Mark(Element& element, bool changed, bool force) {
    if (!changed && !force) return;
    // Only the element types mark the state out of date: a type word may carry other bits (0x801,
    // a radio menu item), and its 0x800 is the radio state, which a command losing its mark
    // would get back.
    const WORD types = element.type & (kPopup | kMenuBar | kChildWindow | kToolBar | kStatusBar);
    // For type 0x801 the mask leaves 1, so only kPopup is set and kRadio (0x800) stays as it was.
    element.state |= types;
    dirtyTypes_ |= types;
}

// An empty text removes the entry, and RewriteAccelTexts then cuts the shortcut from that
// command's menu item.
void ZoUiUpdate::SetAccelText(UINT id, const std::wstring& text) {
    if (text.empty()) accelTexts_.erase(id);
    else accelTexts_[id] = text;
}

void ZoUiUpdate::LoadAccelTexts(HACCEL accelerators) {
    // With no buffer the call answers the number of entries, which sizes the vector for the second
    // call.
    int count = CopyAcceleratorTableW(accelerators, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(std::max(count, 0)));
    CopyAcceleratorTableW(accelerators, entries.data(), count);
    for (const ACCEL& entry : entries) {
        std::wstring name = KeyName(entry.key);
        if (name.empty()) continue;
        std::wstring text;
        if (entry.fVirt & FCONTROL) text += L"Ctrl+";
        if (entry.fVirt & FSHIFT) text += L"Shift+";
        if (entry.fVirt & FALT) text += L"Alt+";
        // When several accelerators share a command, the last one in the table wins. Commands
        // absent from the table keep the text they had, so ClearAccelTexts is needed first for a
        // fresh start.
        accelTexts_[entry.cmd] = text + name;
    }
}

void ZoUiUpdate::ClearAccelTexts() { accelTexts_.clear(); }
// Both ends belong to the range. Ranges are keyed by their first id, so a second call with the
// same first id replaces the end.
void ZoUiUpdate::ExcludeAccelRange(UINT first, UINT last) { keptRanges_[first] = last; }

// The window's messages pass through this object's message map from here on, which is how
// WM_INITMENUPOPUP arrives. The hook object must live as long as the window is subclassed, so
// hooked_ owns it until OnIdle finds the window gone.
WNDPROC ZoUiUpdate::HookWindow(HWND window) {
    auto hook = std::make_unique<CContainedWindow>(this, 0);
    if (!hook->SubclassWindow(window)) return nullptr;
    WNDPROC previous = hook->m_pfnSuperWindowProc;
    hooked_[nextHook_++] = std::move(hook);
    return previous;
}

bool ZoUiUpdate::AddToolBar(HWND toolBar) {
    if (!toolBar) return false;
    toolBars_.push_back(toolBar);
    return true;
}

bool ZoUiUpdate::AddChildWindowContainer(HWND window) {
    if (!window) return false;
    containers_.push_back(window);
    return true;
}

// everAdded_ stays true even when the last element goes, so the setters' answers do not change.
bool ZoUiUpdate::RemoveUpdateElement(UINT id) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [id](const Element& e) { return e.id == id; });
    if (it == elements_.end()) return false;
    elements_.erase(it);
    return true;
}

void ZoUiUpdate::SetMessageLoop(CMessageLoop* loop) {
    if (loop) {
        loop->AddIdleHandler(this);
        loop_ = loop;
    } else if (loop_) {
        loop_->RemoveIdleHandler(this);
        loop_ = nullptr;
    }
}

void ZoUiUpdate::UpdateNow(bool force) {
    WORD types = force ? static_cast<WORD>(kMenuBar | kChildWindow | kToolBar | kStatusBar)
                       : dirtyTypes_;
    // Windows are kept by handle and nobody reports their end, so destroyed ones are dropped
    // before anything is sent to them.
    containers_.erase(
        std::remove_if(containers_.begin(), containers_.end(), [](HWND w) { return !IsWindow(w); }),
        containers_.end());
    toolBars_.erase(
        std::remove_if(toolBars_.begin(), toolBars_.end(), [](HWND w) { return !IsWindow(w); }),
        toolBars_.end());
    for (Element& element : elements_) {
        // The test is on the element's type, not on its own dirty bit: one changed control causes
        // all elements of that type to be sent again.
        if ((element.type & kChildWindow) && (types & kChildWindow)) {
            for (HWND container : containers_) {
                HWND control = GetDlgItem(container, static_cast<int>(element.id));
                if (!control) continue;
                EnableWindow(control, (element.state & kDisabled) ? FALSE : TRUE);
                if (element.state & (kChecked | kRadio))
                    SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
                else if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
                    SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        if ((element.type & kToolBar) && (types & kToolBar)) {
            for (HWND bar : toolBars_) {
                SendMessageW(bar, TB_ENABLEBUTTON, element.id,
                             (element.state & kDisabled) ? FALSE : TRUE);
                SendMessageW(bar, TB_CHECKBUTTON, element.id,
                             (element.state & kChecked) ? TRUE : FALSE);
            }
        }
        // kPopup is left set in the state and in dirtyTypes_, because pop-up items are written
        // when their menu opens and not here.
        element.state &= ~static_cast<std::uint32_t>(types & ~kPopup);
    }
    dirtyTypes_ &= static_cast<WORD>(~types | kPopup);
}

// A second registration of an id is refused and the first type stays. A new element starts enabled
// and unchecked but not dirty, so it reaches the displays with the next update of its type.
bool ZoUiUpdate::AddUpdateElement(UINT id, WORD type) {
    if (Find(id)) return false;
    Element element;
    element.id = id;
    element.type = type;
    elements_.push_back(element);
    everAdded_ = true;
    return true;
}

// The answer tells whether any element was ever registered, not whether this id was found.
// SetCheck and SetRadioMenuItem answer the same way.
bool ZoUiUpdate::Enable(UINT id, bool enable, bool force) {
    if (Element* e = Find(id)) {
        bool was = !(e->state & kDisabled);
        if (enable) e->state &= ~kDisabled;
        else e->state |= kDisabled;
        Mark(*e, was != enable, force);
    }
    // Runs for unregistered ids too, and on every enabling call, not just on a change from
    // disabled.
    if (enable) GiveScriptedCommand(id);
    return everAdded_;
}

void ZoUiUpdate::GiveScriptedCommand(UINT id) {
    if (!uiscript::Scripted()) return;
    // As a click on its tool button would give it, else to the window that holds the controls.
    for (HWND bar : toolBars_) {
        // A negative index means the bar has no button for this command. The first live bar that
        // has one ends the search, even if the script does not ask for the command.
        if (!IsWindow(bar) || SendMessageW(bar, TB_COMMANDTOINDEX, id, 0) < 0) continue;
        HWND parent = GetParent(bar);
        if (parent && uiscript::TakeMatching("command", std::to_wstring(id)))
            PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(bar));
        return;
    }
    for (HWND container : containers_) {
        if (!IsWindow(container)) continue;
        if (uiscript::TakeMatching("command", std::to_wstring(id)))
            PostMessageW(container, WM_COMMAND, id, 0);
        return;
    }
}

bool ZoUiUpdate::SetCheck(UINT id, bool check, bool force) {
    if (Element* e = Find(id)) {
        // Both check bits are compared and cleared together, so setting a plain check on an
        // element that had kChecked2 counts as a change.
        std::uint32_t was = e->state & (kChecked | kChecked2);
        e->state &= ~(kChecked | kChecked2);
        if (check) e->state |= kChecked;
        Mark(*e, was != (e->state & (kChecked | kChecked2)), force);
    }
    return everAdded_;
}

// Moves the radio mark within a group. With first 100, last 103 and id 102, a mark on 101 is
// removed and 102 gets it. The walk follows registration order and stops at the element whose id
// is last, so the rest of the group must be registered before that one.
bool ZoUiUpdate::SetRadioMenuItem(UINT id, UINT first, UINT last, bool force) {
    for (Element& e : elements_) {
        if (e.id == id) {
            e.state |= kRadio;
            e.radioFirst = first;
            e.radioLast = last;
            Mark(e, true, force);
        } else if (e.id >= first && e.id <= last && (e.state & kRadio)) {
            e.state &= ~kRadio;
            Mark(e, true, force);
        }
        if (e.id == last) break;
    }
    return everAdded_;
}

void ZoUiUpdate::SetMenuPosition(const char* name, int position) {
    if (name) menuPositions_[name] = position;
}

int ZoUiUpdate::GetMenuPosition(const char* name, int def) {
    if (!name) return def;
    auto it = menuPositions_.find(name);
    return it == menuPositions_.end() ? def : it->second;
}

BOOL ZoUiUpdate::OnIdle() {
    UpdateNow(false);
    // erase gives the next iterator, which keeps the walk valid while dead hooks are removed.
    for (auto it = hooked_.begin(); it != hooked_.end();) {
        if (!it->second->m_hWnd) it = hooked_.erase(it);
        else ++it;
    }
    return FALSE;
}

bool ZoUiUpdate::UpdatePopup(HMENU menu, int depth) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        UINT id = GetMenuItemID(menu, i);
        // GetMenuItemID answers -1 for an item that opens a sub-menu; those are handled in the
        // second loop.
        Element* e = id == static_cast<UINT>(-1) ? nullptr : Find(id);
        if (!e || !(e->type & kPopup)) continue;
        EnableMenuItem(menu, static_cast<UINT>(i),
                       MF_BYPOSITION | ((e->state & kDisabled) ? MF_GRAYED : MF_ENABLED));
        MENUITEMINFOW info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        // Read after EnableMenuItem, so that writing the state back below keeps the new grayed
        // state along with bits not managed here.
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        bool radio = e->state & kRadio;
        // The radio type only changes the shape of the mark, so a radio item must also be checked
        // for its bullet to show.
        bool checked = radio || (e->state & kChecked);
        info.fType = radio ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
        info.fState = checked ? (info.fState | MF_CHECKED) : (info.fState & ~MF_CHECKED);
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if ((e->state & kText) && !e->text.empty()) {
            MENUITEMINFOW text;
            text.fMask = MIIM_STRING;
            text.dwTypeData = e->text.data();
            SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &text);
        }
    }
    bool anyEnabled = false;
    // Runs after the items above are up to date, since a sub-menu's own entry depends on what it
    // holds: a sub-menu without an enabled item, or an empty one, is grayed.
    for (int i = count - 1; i >= 0; --i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            bool enabled = depth >= kMaxMenuDepth || UpdatePopup(sub, depth + 1);
            EnableMenuItem(menu, static_cast<UINT>(i),
                           MF_BYPOSITION | (enabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
        }
        // Read after the sub-menu's entry was set, so a sub-menu grayed just now does not make its
        // parent count as enabled.
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED)))
            anyEnabled = true;
    }
    return anyEnabled;
}

// Replaces the part after the tab: "Open\tCtrl+O" becomes "Open\tCtrl+P" if that is the stored
// text, or "Open" if none is stored.
void ZoUiUpdate::RewriteAccelTexts(HMENU menu) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (GetSubMenu(menu, i)) continue;
        UINT id = GetMenuItemID(menu, i);
        int length = GetMenuStringW(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        // One more character than the length, for the terminating null that GetMenuStringW writes;
        // the resize below takes it off again.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetMenuStringW(menu, static_cast<UINT>(i), text.data(), length + 1, MF_BYPOSITION);
        text.resize(static_cast<std::size_t>(length));
        std::wstring updated = text;
        auto tab = text.find(L'\t');
        if (tab != std::wstring::npos) {
            if (tab == 0) continue;
            bool inKeptRange = std::any_of(
                keptRanges_.begin(), keptRanges_.end(),
                [id](const auto& range) { return range.first <= id && id <= range.second; });
            // Kept ranges protect only a shortcut already in the item. An item without a tab still
            // gets the stored text, even inside such a range.
            if (inKeptRange) continue;
            updated = text.substr(0, tab);
        }
        auto accel = accelTexts_.find(id);
        if (accel != accelTexts_.end()) updated += L'\t' + accel->second;
        if (updated != text) {
            MENUITEMINFOW info;
            info.fMask = MIIM_STRING;
            info.dwTypeData = updated.data();
            SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        }
    }
}

LRESULT ZoUiUpdate::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    auto menu = reinterpret_cast<HMENU>(wParam);
    // The menu's modal loop holds the idle time off: the bars and controls beside the menu show
    // the states it shows from the start.
    UpdateNow(false);
    UpdatePopup(menu, 0);
    if (registry_ && registry_->GetInitParam("ZoUiUpdate")->GetInt("DynamicMenuAccel", 0) != 0)
        RewriteAccelTexts(menu);
    // Leaves the message unhandled, so the hooked window's own procedure still receives it and can
    // prepare the menu too.
    handled = FALSE;
    return 0;
}
