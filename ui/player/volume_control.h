#pragma once
// The volume trackbar of a player dialog (0..100): it sets the volume as it is dragged or clicked
// and follows the volume when it changes elsewhere, with a tip telling the level in percent and
// decibels and the hand cursor over it. Main thread.

#include "ui/player/trackbar_click_pos_explicit.h"
#include "ui/player/trackbar_tooltip.h"

#include <boost/signals2.hpp>

#include <functional>
#include <memory>
#include <span>

class IZoQueryInterface;

struct VolumeControlIds {
    int volumeBar = 0;
    std::span<const UINT> commands = {};  // buttons relayed to the main window as they are
};

class VolumeControl {
public:
    // What else a dialog shows of a volume; it runs before the bar follows.
    using VolumeShown = std::function<void(int volume)>;

    explicit VolumeControl(const VolumeControlIds& ids) : ids_(ids) {}
    VolumeControl(const VolumeControl&) = delete;
    VolumeControl& operator=(const VolumeControl&) = delete;

    // With a dialog: follows the volume into it, showing the current one at once. Null: lets go.
    void AttachVolume(IZoQueryInterface* registry, HWND dialog, VolumeShown shown = {});
    // The volume commands, WM_HSCROLL from the volume bar and WM_SETCURSOR over it.
    BOOL ProcessVolumeMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

private:
    HWND Bar() const;
    void ApplyVolume(int volume);
    void OnVolumeScroll(WORD code, WORD position);

    VolumeControlIds ids_;
    IZoQueryInterface* registry_ = nullptr;
    HWND dialog_ = nullptr;
    VolumeShown shown_;
    std::unique_ptr<TrackbarClickPosExplicit> click_;
    std::unique_ptr<TrackbarTooltip> tip_;
    boost::signals2::scoped_connection volume_;
};
