#pragma once
// The full-screen toolbar's logic (dialog 158, along the video window's top edge): its buttons go
// to the main window with the button that sent them. Main thread.

#include "ui/player/player_frame_bar_logic.h"

#include <array>

class PlayerToolbarLogic final : public PlayerFrameBarLogic {
public:
    static constexpr std::array<UINT, 6> kToolbarCommands = {1027, 1168,   1169,
                                                             1170, 0x8011, 0x8012};

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
};
