#pragma once
// The settings dialogs that store every change at once have nothing to confirm or cancel: any of
// the standard commands (IDOK to 7: Enter, Esc, the close box) only closes them, with result 1.

#include "platform/display/win_dialog.h"

// True when the message was such a command and the dialog was ended.
inline bool EndsOnStandardCommand(HWND dialog, UINT msg, WPARAM wParam) {
    if (msg != WM_COMMAND || LOWORD(wParam) < IDOK || LOWORD(wParam) > IDNO) return false;
    EndDialog(dialog, 1);
    return true;
}
