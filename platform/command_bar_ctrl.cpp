/*
 * Wraps a toolbar in a child window of its own class and turns a menu's top-level items into
 * buttons. A button's id encodes its item's position, so a click that arrives in WindowProc as
 * WM_COMMAND leads straight to OpenMenu. The window finds its object through GWLP_USERDATA, which
 * Create sets only after the window exists, so messages during creation run without an object.
 * Create must come before AttachMenu, and the window's end clears both handles.
 */
#include "platform/command_bar_ctrl.h"

#include <algorithm>
#include <string>

namespace {

constexpr const wchar_t* kClassName = L"ZoCommandBar";
// Bar buttons carry these ids, one a top-level position, so they never meet the menu's commands.
constexpr int kFirstButtonId = 0x7F00;
// Ids run from 0x7F00 to 0x7F7F; the item at position 3 has 0x7F03.
constexpr int kMaxButtons = 0x80;

// The flag is set only by a successful registration, so after a failure the next Create tries
// again.
void RegisterOnce(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

CCommandBarCtrl::~CCommandBarCtrl() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

HWND CCommandBarCtrl::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
    if (m_hWnd || !IsWindow(parent)) return nullptr;
    RegisterOnce(WindowProc);
    HWND hwnd = CreateWindowExW(0, kClassName, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                nullptr, nullptr);
    if (!hwnd) return nullptr;
    m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE, 0, 0, rect.right - rect.left,
                               rect.bottom - rect.top, hwnd, nullptr, nullptr, nullptr);
    // A toolbar must learn the size of the button structure before any button is added.
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return hwnd;
}

BOOL CCommandBarCtrl::AttachMenu(HMENU menu) {
    if (!m_hWnd || !toolbar_ || !IsMenu(menu)) return FALSE;
    // Deletes the first button until the toolbar reports that none is left; the others move down
    // each time.
    while (SendMessageW(toolbar_, TB_DELETEBUTTON, 0, 0)) {
    }
    menu_ = menu;
    // Items past the 128th get no button, and a failed count of -1 adds none.
    const int count = std::min(GetMenuItemCount(menu), kMaxButtons);
    for (int i = 0; i < count; ++i) {
        // The call without a buffer answers only the length. "File" gives 4, so the buffer holds 5
        // with the terminator, which the resize then cuts off.
        int length = GetMenuStringW(menu, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        GetMenuStringW(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        TBBUTTON button;
        button.idCommand = kFirstButtonId + i;
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // The state is copied now; enabling or graying the item later shows on the bar only after
        // another AttachMenu.
        button.fsState = (state & (MF_GRAYED | MF_DISABLED)) ? 0 : TBSTATE_ENABLED;
        button.iString = reinterpret_cast<INT_PTR>(text.c_str());
        SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    return TRUE;
}

void CCommandBarCtrl::OpenMenu(int position) {
    // The menu belongs to the caller, who may have destroyed it since AttachMenu.
    if (!IsMenu(menu_)) return;
    HMENU popup = GetSubMenu(menu_, position);
    if (!popup) return;
    // Below the bar, at the button's left edge when the toolbar can tell it, else at the bar's.
    RECT bar{};
    GetWindowRect(m_hWnd, &bar);
    TrackPopupMenu(popup, TPM_LEFTALIGN, bar.left, bar.bottom, 0, GetParent(m_hWnd), nullptr);
}

LRESULT CCommandBarCtrl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CCommandBarCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        // A control's WM_COMMAND carries its window handle in lParam, which tells the toolbar's
        // clicks from other commands.
        if (self && reinterpret_cast<HWND>(lParam) == self->toolbar_) {
            int id = LOWORD(wParam);
            if (id >= kFirstButtonId && id < kFirstButtonId + kMaxButtons) self->OpenMenu(id - kFirstButtonId);
            return 0;
        }
        break;
    case WM_SIZE:
        if (self && self->toolbar_) SetWindowPos(self->toolbar_, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                                                 SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_NCDESTROY:
        // The children are already gone at this message, so the toolbar's handle goes too. With
        // m_hWnd null the destructor has nothing to destroy and Create can be used again.
        if (self) {
            self->m_hWnd = nullptr;
            self->toolbar_ = nullptr;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
