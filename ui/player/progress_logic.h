#pragma once
// The seek panel's logic: the trackbar follows the playback's position over its duration (0..1000)
// and is off while nothing plays or the duration is unknown; the end of a drag or a click on the
// bar seeks there. A tip over the bar tells the time under the pointer or the thumb, and the bar
// shows the hand cursor. Main thread.

#include "app/zo_base_logic.h"
#include "player/i_zo_playback.h"
#include "ui/player/trackbar_click_pos_explicit.h"
#include "ui/player/trackbar_tooltip.h"

#include <boost/signals2.hpp>

#include <memory>

class IZoQueryInterface;

class ProgressLogic final : public ZoBaseLogic {
public:
    explicit ProgressLogic(IZoQueryInterface* registry) : registry_(registry) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    std::shared_ptr<IZoPlayback> Playback() const;
    HWND Bar() const;
    void OnState(ZoPlayerState state);
    void OnDuration(float duration);
    void OnPosition(float position);
    void OnSeekTrack(WORD code);

    IZoQueryInterface* registry_;
    std::unique_ptr<TrackbarTooltip> tip_;
    std::unique_ptr<TrackbarClickPosExplicit> click_;
    boost::signals2::scoped_connection state_, position_, duration_;
    bool dragging_ = false;  // the user holds the thumb: positions do not move it
};
