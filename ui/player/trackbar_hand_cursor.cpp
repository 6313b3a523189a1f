/*
 * Sets the shared system hand for the bar; TRUE as the result halts further cursor processing.
 */
#include "ui/player/trackbar_hand_cursor.h"

#include "platform/win_cursor.h"

bool SetHandCursorOver(HWND bar, WPARAM cursorWindow, LRESULT& lResult) {
    if (!bar || reinterpret_cast<HWND>(cursorWindow) != bar) return false;
    static const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    SetCursor(hand);
    lResult = TRUE;
    return true;
}
