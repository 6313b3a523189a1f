#pragma once
// Tips for a dialog's child controls: each control whose id names a string in the resource modules
// gets that string as its tip. A skin's dialog may bring buttons without a toolbar of their own.
// Main thread.

#include "platform/win_types.h"

// A tooltip window owned by the dialog with the style and extended style given, holding one tool
// a control; null when it cannot be made. The dialog destroys it with itself.
HWND CreateChildControlTips(HWND dialog, DWORD style, DWORD exStyle);
