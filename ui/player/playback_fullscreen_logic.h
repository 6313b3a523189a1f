#pragma once
// The full-screen bar's logic (dialog 151, along the video window's bottom edge while it covers the
// screen): the seek bar with the position, title and length, the volume bar, the playback buttons
// and the button that opens the frame menu. Main thread.

#include "ui/player/player_control.h"
#include "ui/player/player_frame_bar_logic.h"

#include <array>

class IZoQueryInterface;

class PlaybackFullscreenLogic final : public PlayerFrameBarLogic,
                                      public PlayerControl<PlaybackFullscreenLogic> {
public:
    static constexpr int kSeekBar = 1005;
    static constexpr int kVolumeBar = 1010;
    static constexpr int kPositionText = 1100;
    static constexpr int kTitleText = 1101;
    static constexpr int kLengthText = 1102;
    static constexpr int kMenuButton = 1184;
    static constexpr std::array<UINT, 8> kPlaybackCommands = {0x8041, 0x8042, 0x8043, 0x8044,
                                                              0x8053, 0x8054, 0x811D, 0x811E};
    static constexpr std::array<UINT, 2> kSeekCommands = {0x8045, 0x8046};
    static constexpr std::array<UINT, 1> kVolumeCommands = {0x8047};
    static constexpr std::array<UINT, 2> kBarCommands = {0x800C, 0x8035};

    explicit PlaybackFullscreenLogic(IZoQueryInterface* registry) : registry_(registry) {}

    static ProgressControlIds ProgressIds() {
        return {kSeekBar, kPositionText, kTitleText, kLengthText, kSeekCommands};
    }
    static VolumeControlIds VolumeIds() { return {kVolumeBar, kVolumeCommands}; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    IZoQueryInterface* registry_;
};
