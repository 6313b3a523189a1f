#pragma once
// The playback environment with the real file player: a player frame of the test's own (a hidden
// window), the preview filter libraries of the build in the class table, the sound server kept out
// (the audio renderer plays silently), and the registry published process-wide, as the graph
// stages reach the components through it.

#include "app/i_zo_our_products.h"
#include "app/zo_our_products.h"
#include "player/dshow_player_wrapper_file.h"
#include "player/i_zo_player_frame.h"
#include "tests/player/playback_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

class FakeCompanion;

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
    boost::signals2::connection ConnectModeChanged(const ModeSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
    // A new owner takes the frame from the previous one, which is told first.
    void SetOwner(IZoPlayerFrameOwner* owner) override;
    void ReleaseOwner(IZoPlayerFrameOwner* owner) override;
    void SetVideoSize(int cx, int cy) override { videoSize_ = SIZE{cx, cy}; }
    SIZE GetVideoSize() override { return videoSize_; }
    boost::signals2::connection ConnectVideoSizeChanged(const VideoSizeSignal::slot_type&,
                                                        boost::signals2::connect_position) override {
        return {};
    }
    IZoPlayerFrameOwner* Owner() const { return owner_; }

private:
    HWND window_ = nullptr;
    IZoPlayerFrameOwner* owner_ = nullptr;
    SIZE videoSize_{};
};

struct FilePlayerEnvironment : PlaybackEnvironment {
    FilePlayerEnvironment();
    ~FilePlayerEnvironment();

    // Installs a companion player in a folder of its own whose lav/ folder holds the build's
    // filter libraries, and registers the products catalogue that finds it.
    void InstallCompanion();
    // A copy of a test clip under a name of the test's choosing.
    std::wstring PlaceClip(const std::string& clip, const std::string& name);

    std::shared_ptr<TestFrame> frame;
    std::unique_ptr<FakeCompanion> companion;
};

}  // namespace test
