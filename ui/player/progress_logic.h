#pragma once
// The seek panel's logic (dialog 213): its trackbar follows the playback's position and seeks where
// a drag ends or a click lands (the seek control without texts). Main thread.

#include "app_ui/zo_base_logic.h"
#include "ui/player/player_control.h"

class IZoQueryInterface;

class ProgressLogic final : public ZoBaseLogic, public ControlProgress<ProgressLogic> {
public:
    explicit ProgressLogic(IZoQueryInterface* registry) : registry_(registry) {}

    static ProgressControlIds ProgressIds();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    IZoQueryInterface* registry_;
};
