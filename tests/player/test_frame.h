#pragma once
// A player frame of the test's own: a hidden window the graph draws into, which remembers the video
// size it is told and hands itself from one owner to the next as the real frame does.

#include "app/i_zo_player_frame.h"

namespace test {

class TestFrame final : public IZoPlayerFrame {
public:
    TestFrame();
    ~TestFrame() override;
    void AddOverlayWindow(const std::shared_ptr<void>&, HWND, int, int) override {}
    void RemoveOverlayWindow(int) override {}
    void Create(HWND, const RECT*, int) override {}
    HWND GetWindow() override { return window_; }
    void SetMode(ZoPlayerFrameMode) override {}
    void RestoreMode() override {}
    ZoPlayerFrameMode GetMode() override { return 0; }
    boost::signals2::connection ConnectModeChanged(const ModeSignal::slot_type&,
                                                   boost::signals2::connect_position) override {
        return {};
    }
    // A new owner takes the frame from the previous one, which is told first.
    void SetOwner(IZoPlayerFrameOwner* owner) override;
    void ReleaseOwner(IZoPlayerFrameOwner* owner) override;
    void SetVideoSize(int cx, int cy) override { videoSize_ = SIZE{cx, cy}; }
    SIZE GetVideoSize() override { return videoSize_; }
    boost::signals2::connection ConnectVideoSizeChanged(
        const VideoSizeSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
    IZoPlayerFrameOwner* Owner() const { return owner_; }
    // The frame's window goes, as with the main window made anew: the owner is told and forgotten.
    void DropOwner();

private:
    HWND window_ = nullptr;
    IZoPlayerFrameOwner* owner_ = nullptr;
    SIZE videoSize_{};
};

}  // namespace test
