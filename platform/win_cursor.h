#pragma once
// Mouse cursors: the system shapes by their ids, the thread's current cursor and the choice of the
// cursor through WM_SETCURSOR. As the mouse moves over a window (not while the mouse is captured)
// the display sends it WM_SETCURSOR; a window that sets a cursor and answers TRUE decides the
// shape. The default procedure asks a child's parent first, then sets the class cursor of the
// window under the mouse (a parent asked for its child sets none).

#include "platform/win_window.h"

// WM_SETCURSOR: wParam is the window under the mouse, the low word of lParam the hit-test code
// (always HTCLIENT here: windows have no frame of their own), the high word the mouse message.
constexpr UINT HTCLIENT = 1;

// Ids of the system cursors (as resource names).
inline const wchar_t* const IDC_ARROW = reinterpret_cast<const wchar_t*>(std::uintptr_t{32512});
inline const wchar_t* const IDC_SIZEWE = reinterpret_cast<const wchar_t*>(std::uintptr_t{32644});
inline const wchar_t* const IDC_SIZENS = reinterpret_cast<const wchar_t*>(std::uintptr_t{32645});
inline const wchar_t* const IDC_HAND = reinterpret_cast<const wchar_t*>(std::uintptr_t{32649});

// A system cursor for a null instance and one of the ids above; null otherwise (the program has no
// cursor resources; ERROR_RESOURCE_NAME_NOT_FOUND). The handle needs no release.
HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name);
// Makes the cursor the calling thread's current one and answers the previous; null hides it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// For display backends: the system cursor id behind a handle (32512...), 0 for null.
int SystemCursorId(HCURSOR cursor);

// For display backends: sends WM_SETCURSOR for a mouse move over hwnd and tells what came of it.
struct CursorChoice {
    bool set = false;  // SetCursor was called meanwhile; cursor is the one it set
    HCURSOR cursor = nullptr;
    bool handled = false;  // the window answered TRUE
};
CursorChoice ChooseCursor(HWND hwnd, UINT mouseMessage);
