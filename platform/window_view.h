#pragma once
// A display backend mirrors the core's windows through this observer. It is called on the window's
// own thread and never under the core's lock; a backend that is not set costs nothing.

#include "platform/win_user.h"

#include <string>

// Posted by a display backend to the focused window for the keyboard's request for a context menu
// (the Menu key, Shift+F10); the default procedure posts WM_CONTEXTMENU at (-1, -1) for it. Two
// posts, as the desktop's order has it: the menu comes after what the keys typed before it posted
// while they were handled (a list's selection notice), not before.
constexpr UINT WM_CONTEXTMENUKEY = 0x03F0;

// Posted by a display backend to a window for pointer input it held back while input the user gave
// before it still waited in the thread's queue (a key the message loop has not handed on yet):
// the default procedure hands it back (IWindowView::HeldInputDue, with the lParam), so that the
// window gets its input in the order the user gave it.
constexpr UINT WM_HELDINPUT = 0x03F1;

// Whether the calling thread's queue still holds input for its windows: a keyboard message or a
// WM_HELDINPUT not retrieved yet.
bool InputQueued();

class IWindowView {
public:
    // After WM_NCCREATE accepted the window and before WM_CREATE, so children made in WM_CREATE
    // find their parent's view.
    virtual void Created(HWND hwnd, const CREATESTRUCTW& cs) = 0;
    // After WM_NCDESTROY; the handle is already dead. Children are reported before their parent.
    virtual void Destroyed(HWND hwnd) = 0;
    // After SetWindowPos changed the stored rectangle (local: the parent's client area for a
    // child).
    virtual void Placed(HWND hwnd, const RECT& local, HWND insertAfter, UINT flags) = 0;
    // After ShowWindowW changed the stored state.
    virtual void Shown(HWND hwnd, int command) = 0;
    // After the default procedure stored a new window text.
    virtual void TextChanged(HWND hwnd, const std::wstring& text) = 0;
    // After the default procedure stored a new big or small icon (either may be null).
    virtual void IconsChanged(HWND, HICON /*big*/, HICON /*small*/) {}
    // The default procedure got a press on the caption of a top-level window: move it with the
    // pointer while the left button stays down.
    virtual void CaptionPressed(HWND) {}
    // The default procedure got WM_HELDINPUT: the input the backend held comes due.
    virtual void HeldInputDue(HWND, LPARAM) {}

protected:
    ~IWindowView() = default;
};

// Not owned; null removes it. Set before windows are made.
void SetWindowView(IWindowView* view);
IWindowView* GetWindowView();

// What a scrolling control's frame and shown scroll bars take of its size, as its view finds it;
// its client area (GetClientRect, WM_SIZE) is the rest. A change is told to the window as WM_SIZE.
void SetNonClientSize(HWND hwnd, SIZE taken);
