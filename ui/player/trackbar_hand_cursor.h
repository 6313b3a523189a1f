#pragma once
// The player's trackbars show the hand cursor: they are clicked and dragged like links. Main
// thread.

#include "platform/win_types.h"

// Answers WM_SETCURSOR (wParam: the window under the pointer) with the hand cursor when that
// window is the bar; false (not handled) over any other window.
bool SetHandCursorOver(HWND bar, WPARAM cursorWindow, LRESULT& lResult);
