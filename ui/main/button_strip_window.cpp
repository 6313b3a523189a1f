/*
 * Implements a window class that shows a row of push buttons and answers a set of tool-bar
 * messages. Create passes a Strip record to the new window, WindowProc stores it at WM_NCCREATE,
 * builds the buttons at WM_CREATE and deletes the record at WM_NCDESTROY. A click arrives as
 * WM_COMMAND from a button, goes through Clicked and leaves through Report to the parent. The
 * state messages find their button by command, while deletion goes by index.
 */
#include "ui/main/button_strip_window.h"

#include "platform/win_ctrl.h"
#include "platform/win_dialog.h"
#include "platform/win_menu.h"
#include "platform/win_window.h"

#include <algorithm>
#include <memory>

namespace {

struct Strip {
    struct Entry {
        StripButton button;
        HWND window = nullptr;
        // Kept just to answer TB_ISBUTTONCHECKED; setting it does not change how the button looks.
        bool checked = false;
    };
    std::vector<Entry> entries;
    std::vector<StripButton> pending;  // made into windows at WM_CREATE
};

constexpr int kGap = 2;

// Estimates the width from the character count without measuring the font: 4 characters give 16 +
// 28 = 44, raised to 48, and 10 give 86.
int ButtonWidth(const std::wstring& text) { return std::max(48, 16 + 7 * static_cast<int>(text.size())); }

Strip* StripOf(HWND hwnd) { return reinterpret_cast<Strip*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Command 0 finds nothing, because all menu buttons share it. Callers treat -1 as an unknown
// command.
int IndexOf(const Strip& strip, UINT command) {
    for (std::size_t i = 0; i < strip.entries.size(); ++i)
        if (strip.entries[i].button.command == command && command != 0) return static_cast<int>(i);
    return -1;
}

// A gap follows each button, the last one too, so two buttons of 48 give 100. Create sizes the
// window by the same sum.
int IdealWidth(const Strip& strip) {
    int x = 0;
    for (const auto& e : strip.entries) x += ButtonWidth(e.button.text) + kGap;
    return x;
}

// Places the buttons again from the left, which closes the hole left by a deleted one.
void LayOut(Strip& strip) {
    int x = 0;
    for (auto& e : strip.entries) {
        const int w = ButtonWidth(e.button.text);
        SetWindowPos(e.window, nullptr, x, 0, w, ButtonStripWindow::kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        x += w + kGap;
    }
}

void AddButtons(HWND hwnd, Strip& strip) {
    int x = 0;
    for (std::size_t i = 0; i < strip.pending.size(); ++i) {
        const StripButton& b = strip.pending[i];
        const int w = ButtonWidth(b.text);
        // Menu buttons get ids above the command range so that they never look like commands.
        const UINT id = b.command ? b.command : static_cast<UINT>(0xF000 + i);
        HWND button = CreateWindowExW(0, L"Button", b.text.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 0, w,
                                      ButtonStripWindow::kButtonHeight, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        strip.entries.push_back({b, button, false});
        x += w + kGap;
    }
    strip.pending.clear();
}

// Sent, so the parent has handled the command when this returns.
void Report(HWND hwnd, UINT command) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<int>(command), 0), reinterpret_cast<LPARAM>(hwnd));
}

void Clicked(HWND hwnd, Strip& strip, HWND button) {
    for (const auto& e : strip.entries) {
        if (e.window != button) continue;
        if (e.button.command) {
            Report(hwnd, e.button.command);
        } else if (e.button.dropDown) {
            RECT r{};
            GetWindowRect(button, &r);
            // TPM_RETURNCMD makes the call return the chosen command instead of sending it, so it
            // has to be reported here. 0 means that the menu was closed without a choice.
            const UINT command = static_cast<UINT>(
                TrackPopupMenu(e.button.dropDown, TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, 0, hwnd, nullptr));
            if (command) Report(hwnd, command);
        }
        // Leaves the loop straight after the report: the parent's handler may have deleted a
        // button, which changes the list being walked.
        return;
    }
}

}  // namespace

HWND ButtonStripWindow::Create(HWND parent, UINT id, int x, int y, const std::vector<StripButton>& buttons) {
    // The class is registered by the first call, and the result is kept for later ones, a failure
    // included.
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    auto strip = std::make_unique<Strip>();
    strip->pending = buttons;
    int width = 0;
    for (const auto& b : buttons) width += ButtonWidth(b.text) + kGap;
    HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, x, y, width, kButtonHeight, parent,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, strip.get());
    if (hwnd) strip.release();  // owned by the window from WM_NCCREATE on
    return hwnd;
}

std::vector<StripButton> ButtonStripWindow::MenuButtons(HMENU menu) {
    std::vector<StripButton> buttons;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        // Items without a pop-up, such as plain commands and separators, get no button.
        if (!sub) continue;
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        // The menu's access-key marks are not shown on a button: "&&" stays as one "&".
        std::wstring title;
        // "&File" becomes "File" and "A&&B" becomes "A&B".
        for (const wchar_t* c = text; *c; ++c) {
            if (*c == L'&' && c[1] == L'&') ++c;
            else if (*c == L'&') continue;
            title.push_back(*c);
        }
        buttons.push_back({0, title, sub});
    }
    return buttons;
}

LRESULT ButtonStripWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE comes before WM_CREATE, so the record is in place when the buttons are made.
    // Returning TRUE lets the creation go on.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return TRUE;
    }
    Strip* strip = StripOf(hwnd);
    // Messages that arrive before the record is stored or after it is deleted get the default
    // handling.
    if (!strip) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        AddButtons(hwnd, *strip);
        return 0;
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so that a later message does not reach a freed
        // record.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete strip;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) Clicked(hwnd, *strip, reinterpret_cast<HWND>(lParam));
        return 0;
    case TB_ENABLEBUTTON: {
        const int i = IndexOf(*strip, static_cast<UINT>(wParam));
        if (i < 0) return FALSE;
        // Only the low word of lParam carries the flag, here and in TB_CHECKBUTTON.
        EnableWindow(strip->entries[static_cast<std::size_t>(i)].window, LOWORD(static_cast<WPARAM>(lParam)) ? TRUE : FALSE);
        return TRUE;
    }
    case TB_ISBUTTONENABLED: {
        const int i = IndexOf(*strip, static_cast<UINT>(wParam));
        return i >= 0 && IsWindowEnabled(strip->entries[static_cast<std::size_t>(i)].window);
    }
    case TB_CHECKBUTTON: {
        const int i = IndexOf(*strip, static_cast<UINT>(wParam));
        if (i < 0) return FALSE;
        strip->entries[static_cast<std::size_t>(i)].checked = LOWORD(static_cast<WPARAM>(lParam)) != 0;
        return TRUE;
    }
    case TB_ISBUTTONCHECKED: {
        const int i = IndexOf(*strip, static_cast<UINT>(wParam));
        return i >= 0 && strip->entries[static_cast<std::size_t>(i)].checked;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(strip->entries.size());
    case TB_COMMANDTOINDEX: return IndexOf(*strip, static_cast<UINT>(wParam));
    case TB_GETIDEALWIDTH: return IdealWidth(*strip);
    case TB_DELETEBUTTON: {
        // wParam is a position here, not a command. A -1 from TB_COMMANDTOINDEX passed on
        // unchanged turns into a huge unsigned value and is refused.
        if (wParam >= strip->entries.size()) return FALSE;
        DestroyWindow(strip->entries[wParam].window);
        strip->entries.erase(strip->entries.begin() + static_cast<std::ptrdiff_t>(wParam));
        // The buttons move up, but the strip window keeps its width; TB_GETIDEALWIDTH then gives
        // the smaller sum.
        LayOut(*strip);
        return TRUE;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
