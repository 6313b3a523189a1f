#pragma once
// The preview's video window, the "frame": a borderless pop-up over an area of a host window (the
// preview panel) that follows the host as it is resized and the main dialog as it moves, or a
// floating captioned window sized by the video, or one that covers a monitor. Each mode is carried
// by a mode logic attached to the frame window while the mode is active. Whoever draws into the
// frame registers as its owner and is told when it loses it. The last mode that is not full
// screen is kept in "PlayerFrame\LastNonFullScreen" and restored when the frame is made. Main
// thread.

#include "app/i_zo_player_frame.h"
#include "app/i_zo_query_interface.h"

#include <memory>

class ZoPlayerFrame final : public IZoPlayerFrame {
public:
    explicit ZoPlayerFrame(IZoQueryInterface* registry);
    ~ZoPlayerFrame() override;
    ZoPlayerFrame(const ZoPlayerFrame&) = delete;
    ZoPlayerFrame& operator=(const ZoPlayerFrame&) = delete;

    void AddOverlayWindow(const std::shared_ptr<void>& owner, HWND window, int kind,
                          int id) override;
    void RemoveOverlayWindow(int id) override;
    void Create(HWND host, const RECT* rect, int flags) override;
    HWND GetWindow() override;
    void SetMode(ZoPlayerFrameMode mode) override;
    void RestoreMode() override;
    ZoPlayerFrameMode GetMode() override;
    boost::signals2::connection ConnectModeChanged(
        const ModeSignal::slot_type& slot, boost::signals2::connect_position position) override;
    void SetOwner(IZoPlayerFrameOwner* owner) override;
    void ReleaseOwner(IZoPlayerFrameOwner* owner) override;
    void SetVideoSize(int cx, int cy) override;
    SIZE GetVideoSize() override;
    boost::signals2::connection ConnectVideoSizeChanged(
        const VideoSizeSignal::slot_type& slot,
        boost::signals2::connect_position position) override;

    class Impl;

private:
    ModeSignal modeChanged_;
    VideoSizeSignal videoSizeChanged_;
    std::unique_ptr<Impl> impl_;  // declared last: destroyed before the signals it fires
};

// The stored mode the frame comes back to: 2, 3 or 4 (floating) as stored, anything else embedded.
ZoPlayerFrameMode ReadLastNonFullScreenMode(IZoQueryInterface* registry);
