#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <memory>

// 0 embedded in the player panel, 1 full screen, 2 to 4 floating.
using ZoPlayerFrameMode = int;

// Where an overlay window docks in the frame; a kind outside these fills what the others leave.
enum ZoPlayerFrameOverlayKind : int {
    OverlayLeft = 0,
    OverlayTop = 1,
    OverlayRight = 2,
    OverlayBottom = 3,
    OverlayTopFirst = 4,  // along the top, ahead of the other overlays
};

// Whoever currently draws into the frame (the file player); told when it loses the frame.
class IZoPlayerFrameOwner {
public:
    virtual void DetachFrame() = 0;
    virtual ~IZoPlayerFrameOwner() = default;
};

// The video window of the preview: embedded, full screen or floating. Main thread only.
class IZoPlayerFrame {
public:
    using ModeSignal = boost::signals2::signal<void(ZoPlayerFrameMode)>;
    using VideoSizeSignal = boost::signals2::signal<void(const SIZE&)>;

    virtual void AddOverlayWindow(const std::shared_ptr<void>& owner, HWND window, int kind,
                                  int id) = 0;
    virtual void RemoveOverlayWindow(int id) = 0;
    // rect is in the host's client coordinates.
    virtual void Create(HWND host, const RECT* rect, int flags) = 0;
    // Null before Create.
    virtual HWND GetWindow() = 0;
    virtual void SetMode(ZoPlayerFrameMode mode) = 0;
    virtual void RestoreMode() = 0;
    virtual ZoPlayerFrameMode GetMode() = 0;
    virtual boost::signals2::connection ConnectModeChanged(
        const ModeSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual void SetOwner(IZoPlayerFrameOwner* owner) = 0;
    virtual void ReleaseOwner(IZoPlayerFrameOwner* owner) = 0;
    virtual void SetVideoSize(int cx, int cy) = 0;
    virtual SIZE GetVideoSize() = 0;
    virtual boost::signals2::connection ConnectVideoSizeChanged(
        const VideoSizeSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual ~IZoPlayerFrame() = default;
};

class ZoPlayerFrameEmpty final : public IZoPlayerFrame {
public:
    void AddOverlayWindow(const std::shared_ptr<void>&, HWND, int, int) override {}
    void RemoveOverlayWindow(int) override {}
    void Create(HWND, const RECT*, int) override {}
    HWND GetWindow() override { return nullptr; }
    void SetMode(ZoPlayerFrameMode) override {}
    void RestoreMode() override {}
    ZoPlayerFrameMode GetMode() override { return 0; }
    boost::signals2::connection ConnectModeChanged(const ModeSignal::slot_type&,
                                                   boost::signals2::connect_position) override {
        return {};
    }
    void SetOwner(IZoPlayerFrameOwner*) override {}
    void ReleaseOwner(IZoPlayerFrameOwner*) override {}
    void SetVideoSize(int, int) override {}
    SIZE GetVideoSize() override { return {}; }
    boost::signals2::connection ConnectVideoSizeChanged(
        const VideoSizeSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoPlayerFrame> {
    static constexpr const char* kName = "ZoPlayerFrame";
    using Empty = ZoPlayerFrameEmpty;
};
