#pragma once
// The player controls panel's logic (dialog 208, or the skin's dialog of that id): its playback and
// volume buttons are relayed to the main window as commands; the volume trackbar sets the volume as
// it is dragged or clicked and follows it; the level icons a skin's dialog may have show the level
// band. Main thread.

#include "app_ui/zo_base_logic.h"
#include "ui/player/player_control.h"

#include <array>

class IZoQueryInterface;

class PlayerLogic final : public ZoBaseLogic,
                          public ControlPlayback<PlayerLogic>,
                          public ControlVolume<PlayerLogic> {
public:
    static constexpr int kVolumeBar = 1702;
    static const std::array<UINT, 8> kPlaybackCommands;

    explicit PlayerLogic(IZoQueryInterface* registry) : registry_(registry) {}

    static VolumeControlIds VolumeIds();
    IZoQueryInterface* Registry() const { return registry_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    void ShowLevelIcon(int volume);

    IZoQueryInterface* registry_;
    HWND tips_ = nullptr;
};
