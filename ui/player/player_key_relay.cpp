/*
 * Translates keys, wheel turns and button commands into command ids and hands them to
 * PostMainWindowCommand; the functions keep no state.
 */
#include "ui/player/player_key_relay.h"

#include "app/window_operations.h"
#include "platform/display/win_ctrl.h"
#include "platform/win_window.h"

#include <algorithm>

namespace {

UINT CommandOfKey(WPARAM key) {
    switch (key) {
    case VK_SPACE: return ID_PLAYER_KEY_PLAY_PAUSE;
    case VK_LEFT: return ID_PLAYER_KEY_BACK;
    case VK_RIGHT: return ID_PLAYER_KEY_FORWARD;
    case VK_UP: return ID_PLAYER_KEY_LOUDER;
    case VK_DOWN: return ID_PLAYER_KEY_QUIETER;
    // 0 marks a key without a command, which ForwardPlayerKey leaves to the caller.
    default: return 0;
    }
}

}  // namespace

bool ForwardPlayerKey(UINT msg, WPARAM key) {
    if (msg != WM_KEYDOWN && msg != WM_KEYUP) return false;
    const UINT command = CommandOfKey(key);
    if (!command) return false;
    // A held key repeats WM_KEYDOWN, so its command is posted again each time.
    if (msg == WM_KEYDOWN) PostMainWindowCommand(command);
    return true;
}

void ForwardPlayerWheel(int delta) {
    PostMainWindowCommand(delta > 0 ? ID_PLAYER_KEY_LOUDER : ID_PLAYER_KEY_QUIETER);
}

bool RelayPlayerCommand(std::span<const UINT> ids, UINT msg, WPARAM wParam, LRESULT& lResult,
                        LPARAM sender) {
    if (msg != WM_COMMAND) return false;
    // The notification code in the high word is not looked at, so any notification from a listed
    // control is relayed.
    const UINT id = LOWORD(wParam);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) return false;
    PostMainWindowCommand(id, sender);
    lResult = 0;
    return true;
}
