/*
 * Shows the top-level items of a menu as buttons of an inner toolbar and opens their sub-menus
 * with TrackPopupMenu. Create makes the outer window and the toolbar and starts filtering the
 * message loop; AttachMenu can fill the bar only after that. A click reaches WindowProc as
 * WM_COMMAND and a key comes through PreTranslateMessage; both end in TrackMenus, which posts the
 * chosen command to the parent. The methods name a button by its menu position, since a separator
 * can shift the toolbar's own indexes. keyboard_, hot_ and altAlone_ carry the keyboard state from
 * one message to the next, and tracking_ silences the filter while a menu is open.
 */
#include "platform/display/command_bar_ctrl.h"

#include "platform/current_app_module.h"
#include "platform/display/access_key.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/menu_items.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"ZoCommandBar";
// Bar buttons carry these ids, one a top-level position, so they never meet the menu's commands.
constexpr int kFirstButtonId = 0x7F00;
// Keeps the ids within 0x7F00 to 0x7F7F, which fit the LOWORD of WM_COMMAND. Items past the 128th
// get no button and no keyboard access.
constexpr int kMaxButtons = 0x80;
// ShowImages handles levels 0 to 10 and goes no deeper, which also bounds its recursion.
constexpr int kMaxMenuDepth = 10;
constexpr DWORD kToolbarStyles = 0xFFFF;  // the CCS_ and TBSTYLE_ bits

// A failed registration leaves the flag false, so the next Create tries again.
void RegisterOnce(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

// The filter goes first, because the loop was given a pointer to this object. DestroyWindow then
// runs WM_DESTROY and WM_NCDESTROY through WindowProc while the members still exist.
CCommandBarCtrl::~CCommandBarCtrl() {
    StopFiltering();
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    for (auto& [command, bitmap] : images_) DeleteObject(bitmap);
}

HWND CCommandBarCtrl::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
    if (m_hWnd || !IsWindow(parent)) return nullptr;
    RegisterOnce(WindowProc);
    // The low 16 bits of the style mean something to the toolbar only, so they are kept off the
    // outer window.
    HWND hwnd = CreateWindowExW(0, kClassName, L"", (style & ~kToolbarStyles) | WS_CHILD, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                                nullptr);
    if (!hwnd) return nullptr;
    m_hWnd = hwnd;
    // Messages sent during CreateWindowExW arrive before this pointer is set, which is why
    // WindowProc tests self for null.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    toolbar_ = CreateWindowExW(
        0, TOOLBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_LIST | (style & kToolbarStyles),
        0, 0, rect.right - rect.left, rect.bottom - rect.top, hwnd, nullptr, nullptr, nullptr);
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Without a module or a loop the bar still answers the mouse, but nothing can bring the
    // keyboard into it.
    if (CAppModule* module = GetAppModule()) loop_ = module->GetMessageLoop();
    if (loop_) loop_->AddMessageFilter(this);
    return hwnd;
}

// May run twice, from WM_DESTROY and from the destructor; the cleared loop_ turns the second call
// into nothing.
void CCommandBarCtrl::StopFiltering() {
    if (!loop_) return;
    // The loop may have ended first: then it is no longer the thread's loop and has no filters.
    CAppModule* module = GetAppModule();
    if (module && module->GetMessageLoop() == loop_) loop_->RemoveMessageFilter(this);
    loop_ = nullptr;
}

// Adds one button for each top-level item and a single separator before the first right-justified
// one. With File, Edit and a right-justified Help, the toolbar holds File, Edit, separator, Help:
// Help has position 2 and id 0x7F02, but toolbar index 3.
BOOL CCommandBarCtrl::AttachMenu(HMENU menu) {
    if (!m_hWnd || !toolbar_ || !IsMenu(menu)) return FALSE;
    // Deletes index 0 until that fails, so buttons and separator of the former menu all go.
    while (SendMessageW(toolbar_, TB_DELETEBUTTON, 0, 0)) {
    }
    menu_ = menu;
    spacer_ = false;
    const int count = std::min(GetMenuItemCount(menu), kMaxButtons);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW type;
        type.fMask = MIIM_FTYPE;
        if (!spacer_ && GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &type) &&
            (type.fType & MFT_RIGHTJUSTIFY)) {
            // Its width is what the bar leaves over (PlaceToolbar).
            TBBUTTON gap;
            gap.fsStyle = TBSTYLE_SEP;
            SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&gap));
            spacer_ = true;
        }
        // The first call has no buffer and gives the length without the terminator. The buffer
        // gets one character more for it, and the resize below cuts it off again.
        int length = GetMenuStringW(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        GetMenuStringW(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()),
                       MF_BYPOSITION);
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        TBBUTTON button;
        button.iBitmap = I_IMAGENONE;
        button.idCommand = kFirstButtonId + i;
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // The button shows the item's state as of this call, while CanOpen asks the menu each
        // time.
        button.fsState = (state & (MF_GRAYED | MF_DISABLED)) ? 0 : TBSTATE_ENABLED;
        button.fsStyle = BTNS_AUTOSIZE;
        button.iString = reinterpret_cast<INT_PTR>(text.c_str());
        SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    PlaceToolbar();
    return TRUE;
}

// The strip holds its images side by side, one for each non-zero entry; a zero entry has none.
// With entries 100, 0, 101 and a width of 16, the strip must be at least 32 wide, and the image of
// 101 starts at x = 16.
BOOL CCommandBarCtrl::LoadImages(int toolbarId, HINSTANCE module) {
    const ToolbarTemplate* toolbar = FindToolbarTemplate(module, toolbarId);
    const BitmapTemplate* bitmap = FindBitmapTemplate(module, toolbarId);
    if (!toolbar || !bitmap || !bitmap->image || !bitmap->image->pixels) return FALSE;
    const ImageTemplate& strip = *bitmap->image;
    const int buttons = static_cast<int>(std::count_if(toolbar->items,
                                                       toolbar->items + toolbar->itemCount,
                                                       [](WORD command) { return command != 0; }));
    // The smaller height is used, so the copy below never reads rows the strip does not have.
    const int cx = toolbar->imageWidth, cy = std::min(toolbar->imageHeight, strip.height);
    if (buttons * cx > strip.width || cx <= 0 || cy <= 0) return FALSE;
    // Each image becomes a bitmap of its own: a menu item shows a whole bitmap.
    int image = 0;
    for (int i = 0; i < toolbar->itemCount; ++i) {
        const UINT command = toolbar->items[i];
        if (!command) continue;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(cx) *
                                          static_cast<std::size_t>(cy));
        // Row y of an image starts at y * strip.width + image * cx. In a strip 32 wide with cx 16,
        // row 2 of image 1 starts at 2 * 32 + 16 = 80.
        for (int y = 0; y < cy; ++y)
            std::copy_n(strip.pixels +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(strip.width) +
                            static_cast<std::size_t>(image * cx),
                        cx, pixels.begin() + static_cast<std::ptrdiff_t>(y) * cx);
        ++image;
        // The last image for a command wins. Its former bitmap is deleted, so a handle obtained
        // earlier from GetCommandImage is no longer valid.
        HBITMAP& slot = images_[command];
        if (slot) DeleteObject(slot);
        slot = CreateBitmap(cx, cy, 1, 32, pixels.data());
    }
    // Sets the size for later AddIcon calls; icons added before keep the size they were scaled to.
    imageSize_ = SIZE{cx, cy};
    return TRUE;
}

// The new bitmap is made before the table is touched, so a failure leaves the command's old image
// in place. Scaling fills the whole image size and may change the icon's proportions.
BOOL CCommandBarCtrl::AddIcon(HICON icon, UINT command) {
    const QImage* pixels = qtgdi::IconImage(icon);
    if (!pixels) return FALSE;
    HBITMAP image = qtgdi::MakeBitmap(pixels->scaled(
        imageSize_.cx, imageSize_.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (!image) return FALSE;
    HBITMAP& slot = images_[command];
    if (slot) DeleteObject(slot);
    slot = image;
    return TRUE;
}

HBITMAP CCommandBarCtrl::GetCommandImage(UINT command) const {
    auto it = images_.find(command);
    return it == images_.end() ? nullptr : it->second;
}

// Sets or clears the bitmap of each item whose command has an image, going down into sub-menus.
// Items without an image in the table are left alone.
void CCommandBarCtrl::ShowImages(HMENU menu, bool show, int depth) {
    if (depth > kMaxMenuDepth) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            ShowImages(sub, show, depth + 1);
            continue;
        }
        HBITMAP image = GetCommandImage(GetMenuItemID(menu, i));
        if (!image) continue;
        MENUITEMINFOW item;
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = show ? image : nullptr;
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
    }
}

void CCommandBarCtrl::OpenMenu(int position) { TrackMenus(position, /*fromKeyboard=*/false); }

// Opens one sub-menu and does not return until it closes. The result is the chosen command, or 0
// when nothing was chosen or the position has no sub-menu; a wish to move on is then found in
// side, which the caller sets to 0 beforehand.
UINT CCommandBarCtrl::TrackOne(int position, int* side, bool fromKeyboard) {
    HMENU popup = IsMenu(menu_) ? GetSubMenu(menu_, position) : nullptr;
    if (!popup) return 0;
    // Below the button when the toolbar can tell where it is, else below the bar's left edge.
    RECT bar{};
    GetWindowRect(m_hWnd, &bar);
    RECT button{};
    POINT at{bar.left, bar.bottom};
    // The button is looked up by id because a separator before it makes its index differ from its
    // position.
    const LRESULT index = SendMessageW(toolbar_, TB_COMMANDTOINDEX,
                                       static_cast<WPARAM>(kFirstButtonId + position), 0);
    if (index >= 0 && SendMessageW(toolbar_, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&button))) {
        // Converts the rectangle's two corners to screen coordinates, which TrackPopupMenu
        // expects.
        MapWindowPoints(toolbar_, nullptr, reinterpret_cast<POINT*>(&button), 2);
        at = POINT{button.left, button.bottom};
    }
    // The images are on the items only while the menu is open: the menu outlives the bar.
    ShowImages(popup, true, 0);
    // Set before the menu opens, so that WM_KILLFOCUS does not end the keyboard mode while the
    // menu is up.
    tracking_ = true;
    menuinternal::SetMenuBarSideKeys(side, fromKeyboard);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
    // side points to a local variable of TrackMenus, so the pointer is withdrawn before this
    // method returns.
    menuinternal::SetMenuBarSideKeys(nullptr, false);
    tracking_ = false;
    // A message handled while the menu was open may have destroyed it.
    if (IsMenu(popup)) ShowImages(popup, false, 0);
    return chosen;
}

void CCommandBarCtrl::TrackMenus(int position, bool fromKeyboard) {
    const HWND self = m_hWnd;
    int at = position;
    // Left and Right in an open menu open its neighbours, as long as the user goes on.
    for (int turn = 0; turn < 64; ++turn) {
        if (fromKeyboard) SetHot(at);
        int side = 0;
        const UINT chosen = TrackOne(at, &side, fromKeyboard);
        // The window may have been destroyed while the menu was open; then there is no bar to
        // leave and no parent to post to.
        if (!IsWindow(self)) return;
        if (chosen) {
            // The focus goes back first. The command is posted and not sent, so the parent handles
            // it from its queue after the menu has closed.
            LeaveMenuMode(/*restoreFocus=*/true);
            PostMessageW(GetParent(self), WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
            return;
        }
        // Neighbour returns the same position when no other menu can open, and that ends the loop
        // as a closed menu does.
        const int next = side ? Neighbour(at, side) : at;
        if (next == at) break;
        at = next;
    }
    // A menu left with Esc gives the keyboard back to the bar, at its button.
    if (keyboard_) SetHot(at);
}

// Refuses keys while the bar is hidden or its top-level window is disabled, as an owner is behind
// a modal dialog.
bool CCommandBarCtrl::InOurWindow(HWND hwnd) const {
    if (!hwnd || !m_hWnd || !IsWindow(m_hWnd) || !IsWindowVisible(m_hWnd)) return false;
    HWND top = GetAncestor(m_hWnd, GA_ROOT);
    return top && IsWindowEnabled(top) && (hwnd == top || IsChild(top, hwnd));
}

// Counts the menu's items and not the toolbar's, so the separator is left out. A menu that no
// longer exists gives 0, which makes the filter pass all keys on.
int CCommandBarCtrl::ButtonCount() const {
    return IsMenu(menu_) ? std::min(GetMenuItemCount(menu_), kMaxButtons) : 0;
}

// The range test comes first because hot_ may be -1 when it is passed here.
bool CCommandBarCtrl::CanOpen(int position) const {
    if (position < 0 || position >= ButtonCount() || !GetSubMenu(menu_, position)) return false;
    return !(GetMenuState(menu_, static_cast<UINT>(position), MF_BYPOSITION) &
             (MF_GRAYED | MF_DISABLED));
}

// Looks round the bar for the next menu that can open, past either end. From 0 with step -1 and 3
// items, (-1 % 3 + 3) % 3 gives 2. From -1 with step 1 the search begins at 0, which finds the
// first usable button; if there is none, the position comes back unchanged.
int CCommandBarCtrl::Neighbour(int position, int step) const {
    const int count = ButtonCount();
    for (int i = 1; i <= count; ++i) {
        const int next = ((position + step * i) % count + count) % count;
        if (CanOpen(next)) return next;
    }
    return position;
}

// The first match that can open wins, so a disabled item does not block a later one with the same
// letter. Returns -1 for no match.
int CCommandBarCtrl::MnemonicPosition(WPARAM key, LPARAM lParam) const {
    for (int position = 0, count = ButtonCount(); position < count; ++position) {
        const int length = GetMenuStringW(menu_, static_cast<UINT>(position), nullptr, 0,
                                          MF_BYPOSITION);
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        GetMenuStringW(menu_, static_cast<UINT>(position), text.data(),
                       static_cast<int>(text.size()), MF_BYPOSITION);
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        if (PressesAccessKey(text, key, lParam) && CanOpen(position)) return position;
    }
    return -1;
}

void CCommandBarCtrl::EnterMenuMode(int position) {
    // The focus is remembered only on the way in. On a later call it would be the bar itself.
    if (!keyboard_) {
        focusBefore_ = GetFocus();
        keyboard_ = true;
        SetFocus(m_hWnd);
    }
    SetHot(position);
}

void CCommandBarCtrl::LeaveMenuMode(bool restoreFocus) {
    altAlone_ = false;
    if (!keyboard_) return;
    // Cleared before the focus moves, because SetFocus sends WM_KILLFOCUS to the bar, which would
    // otherwise call this method again.
    keyboard_ = false;
    SetHot(-1);
    const HWND back = focusBefore_;
    focusBefore_ = nullptr;
    // Only a bar that still has the focus gives it back; a window that took it meanwhile keeps it.
    if (restoreFocus && GetFocus() == m_hWnd && back && IsWindow(back)) SetFocus(back);
}

// Keeps the menu position in hot_ and tells the toolbar its own index for it; -1 leaves no button
// hot.
void CCommandBarCtrl::SetHot(int position) {
    hot_ = position;
    if (!toolbar_) return;
    const LRESULT index = position >= 0
                              ? SendMessageW(toolbar_, TB_COMMANDTOINDEX,
                                             static_cast<WPARAM>(kFirstButtonId + position), 0)
                              : -1;
    SendMessageW(toolbar_, TB_SETHOTITEM, static_cast<WPARAM>(index), 0);
}

void CCommandBarCtrl::MenuModeKey(WPARAM key, LPARAM lParam) {
    switch (static_cast<int>(key)) {
    case VK_LEFT: SetHot(Neighbour(hot_, -1)); return;
    case VK_RIGHT: SetHot(Neighbour(hot_, 1)); return;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
    case VK_SPACE:
        if (CanOpen(hot_)) TrackMenus(hot_, /*fromKeyboard=*/true);
        return;
    case VK_ESCAPE: LeaveMenuMode(/*restoreFocus=*/true); return;
    default:
        if (const int position = MnemonicPosition(key, lParam); position >= 0)
            TrackMenus(position, /*fromKeyboard=*/true);
        return;
    }
}

// TRUE takes the message out of the loop, so the focused control never sees it; FALSE lets it go
// on. While a menu is open, keys are left to that menu.
BOOL CCommandBarCtrl::PreTranslateMessage(MSG* msg) {
    if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_SYSKEYUP || tracking_) return FALSE;
    if (!InOurWindow(msg->hwnd) || ButtonCount() == 0) return FALSE;
    const WPARAM key = msg->wParam;
    switch (msg->message) {
    case WM_SYSKEYDOWN:
        if (key == VK_MENU) {
            // The press only arms the flag and goes on as usual; the release decides, and any
            // other key pressed in the window before it clears the flag.
            altAlone_ = true;
            return FALSE;
        }
        altAlone_ = false;
        if (key == VK_F10) {
            // Shift+F10 is the usual key for a context menu, so with Shift or Ctrl the key is
            // passed on.
            if (qtview::KeyModifiers(msg->lParam) & (MK_SHIFT | MK_CONTROL)) return FALSE;
            if (keyboard_) LeaveMenuMode(/*restoreFocus=*/true);
            else EnterMenuMode(Neighbour(-1, 1));
            return TRUE;
        }
        if (const int position = MnemonicPosition(key, msg->lParam); position >= 0) {
            // Enters the mode before the menu opens, so the old focus is stored and can be
            // restored after a choice.
            EnterMenuMode(position);
            TrackMenus(position, /*fromKeyboard=*/true);
            return TRUE;
        }
        return FALSE;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // Alt pressed and released with nothing between enters the bar, or leaves it.
        if (key != VK_MENU || !altAlone_) return FALSE;
        altAlone_ = false;
        if (keyboard_) LeaveMenuMode(/*restoreFocus=*/true);
        else EnterMenuMode(Neighbour(-1, 1));
        return TRUE;
    case WM_KEYDOWN:
        altAlone_ = false;
        if (!keyboard_ || msg->hwnd != m_hWnd) return FALSE;
        MenuModeKey(key, msg->lParam);
        return TRUE;
    default: return FALSE;
    }
}

// Must run after each change of the bar's size or buttons, since the separator's width depends on
// both.
void CCommandBarCtrl::PlaceToolbar() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The bar buttons sit in the middle of a bar taller than they are.
    const int height = HIWORD(
        static_cast<std::uintptr_t>(SendMessageW(toolbar_, TB_GETBUTTONSIZE, 0, 0)));
    // For a bar 30 high with buttons 22 high, top is 4 and the toolbar is 26 high. For a bar 18
    // high, top stays 0 and the toolbar keeps its 22.
    const int top = std::max(0, (static_cast<int>(client.bottom) - height) / 2);
    SetWindowPos(toolbar_, nullptr, 0, top, client.right,
                 std::max(height, static_cast<int>(client.bottom) - top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!spacer_) return;
    int buttons = 0;
    int gapIndex = -1;
    const auto count = static_cast<int>(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button;
        SendMessageW(toolbar_, TB_GETBUTTON, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle & TBSTYLE_SEP) {
            gapIndex = i;
            continue;
        }
        RECT r{};
        SendMessageW(toolbar_, TB_GETITEMRECT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&r));
        buttons += static_cast<int>(r.right - r.left);
    }
    TBBUTTONINFOW gap;
    gap.dwMask = TBIF_SIZE | TBIF_BYINDEX;
    // A bar 400 wide with 250 of buttons gets a gap of 150. The lower bound matters in a narrow
    // bar: -10 cast to a WORD would become 65526.
    gap.cx = static_cast<WORD>(std::clamp(static_cast<int>(client.right) - buttons, 0, 0xFFFF));
    SendMessageW(toolbar_, TB_SETBUTTONINFOW, static_cast<WPARAM>(gapIndex),
                 reinterpret_cast<LPARAM>(&gap));
}

LRESULT CCommandBarCtrl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CCommandBarCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // This range belongs to the toolbar's messages, so the bar can have none of its own there.
    if (self && self->toolbar_ && msg > WM_USER && msg < WM_USER + 0x100)
        return SendMessageW(self->toolbar_, msg, wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        if (self && reinterpret_cast<HWND>(lParam) == self->toolbar_) {
            // Undoes the numbering of AttachMenu: id 0x7F02 opens position 2.
            int id = LOWORD(wParam);
            if (id >= kFirstButtonId && id < kFirstButtonId + kMaxButtons)
                self->OpenMenu(id - kFirstButtonId);
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // Sent and not posted, so the parent can still change the items before the popup shows.
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, msg, wParam, lParam);
        return 0;
    // While the keyboard is in the bar, every key is the bar's (not the dialog's Tab or Enter).
    case WM_GETDLGCODE: return self && self->keyboard_ ? DLGC_WANTALLKEYS : 0;
    // Serves keys that come without passing the filter; those the filter took do not arrive here.
    case WM_KEYDOWN:
        if (self && self->keyboard_) {
            self->MenuModeKey(wParam, lParam);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // A click elsewhere takes the keyboard out of the bar; an open menu of the bar does not.
        if (self && self->keyboard_ && !self->tracking_)
            self->LeaveMenuMode(/*restoreFocus=*/false);
        return 0;
    case WM_DESTROY:
        if (self) {
            self->StopFiltering();
            self->keyboard_ = false;
        }
        break;
    case WM_SIZE:
        if (self && self->toolbar_) self->PlaceToolbar();
        return 0;
    case WM_NCDESTROY:
        // This is the window's last message. With the handles cleared, the destructor destroys
        // nothing twice and Create can be called again.
        if (self) {
            self->m_hWnd = nullptr;
            self->toolbar_ = nullptr;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
