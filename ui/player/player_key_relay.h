#pragma once
// The video window's and the full-screen bar's keys and wheel become the main window's playback
// commands: Space plays or pauses, Left and Right seek, Up and Down (and the wheel) change the
// volume. The dialogs' own buttons go there too. Main thread.

#include "platform/win_types.h"

#include <span>

inline constexpr UINT ID_PLAYER_KEY_PLAY_PAUSE = 0x8040;
inline constexpr UINT ID_PLAYER_KEY_BACK = 0x8045;
inline constexpr UINT ID_PLAYER_KEY_FORWARD = 0x8046;
inline constexpr UINT ID_PLAYER_KEY_LOUDER = 0x8048;
inline constexpr UINT ID_PLAYER_KEY_QUIETER = 0x8049;

// A key message (WM_KEYDOWN .. 0x0109): the key-down of one of the five keys posts its command, its
// key-up is consumed without one; answers whether the message was consumed.
bool ForwardPlayerKey(UINT msg, WPARAM key);

// A wheel turn away from the user is louder; anything else (a delta of 0 too) quieter.
void ForwardPlayerWheel(int delta);

// WM_COMMAND of one of the ids goes on to the main window as it is, with result 0; answers whether
// it did. sender is the lParam it carries there (0, or the control when the main window is to
// know).
bool RelayPlayerCommand(std::span<const UINT> ids, UINT msg, WPARAM wParam, LRESULT& lResult,
                        LPARAM sender = 0);
