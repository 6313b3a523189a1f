#pragma once
// What the full-screen video's two bars share: a tip for each control that has a text, the keyboard
// handed back to the video window after a click or a drag, Enter doing nothing and Escape leaving
// full screen. Main thread.

#include "app_ui/zo_base_logic.h"

class PlayerFrameBarLogic : public ZoBaseLogic {
public:
    PlayerFrameBarLogic() = default;
    PlayerFrameBarLogic(const PlayerFrameBarLogic&) = delete;
    PlayerFrameBarLogic& operator=(const PlayerFrameBarLogic&) = delete;
    ~PlayerFrameBarLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    void DestroyTips();

    HWND tips_ = nullptr;
};
