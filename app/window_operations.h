#pragma once
// Small window operations that bars, panels, dialogs and pop-ups share. Main thread.

#include "platform/win_types.h"

// Posts WM_COMMAND with the id to the program's main window; goes nowhere while there is none.
// lParam names the control that sent it, when the main window is to know.
void PostMainWindowCommand(UINT commandId, LPARAM lParam = 0);

// The point's x, brought into the nearest monitor's work area when no monitor holds the point, so
// that a menu or dialog opened there stays on screen; unchanged when no monitor is known.
int ClampPointXToWorkArea(POINT point);

// Centres a window over its parent or owner, else over its monitor's work area, and keeps it inside
// that work area. An owner that is hidden or minimised (the program's hidden main window) is no
// place to centre on: the work area is.
void CenterWindow(HWND window);
