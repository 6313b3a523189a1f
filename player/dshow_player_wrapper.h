#pragma once
// A player over a preview graph, driven through the graph's outermost stage.

#include <memory>

#include "app/i_zo_player_frame.h"
#include "player/graph/ds_graph_notify_callback.h"
#include "player/graph/ds_player_control.h"
#include "player/player_wrapper.h"

class DshowPlayerWrapper : public PlayerWrapper,
                           public DsGraphNotifyCallback,
                           public IZoPlayerFrameOwner,
                           public std::enable_shared_from_this<DshowPlayerWrapper> {
public:
    explicit DshowPlayerWrapper(PlayerWrapperCb* callback) : PlayerWrapper(callback) {}

    ZoPlayerState Play() override;
    ZoPlayerState Pause() override;
    ZoPlayerState SetPosition(float fraction) override;
    float GetPosition(float* duration) override;
    bool CanSeek() override;
    // Stopped also once the graph was closed.
    ZoPlayerState GetState() override;
    int QueryFlag() override { return 0; }

    void OnGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) override;
    // A graph that aborted on an error reports it, so that the user sees the error; a completed
    // graph ends the item.
    void OnGraphComplete(long code, HRESULT result) override;
    // Closes the graph; the player reads Stopped from then on and reports it when it was playing
    // or paused.
    void DetachFrame() override;

    virtual void UpdateMenus() {}
    // The open graph; empty once it closed.
    ComPtr<IFilterGraph2> Graph() const {
        return control_ ? control_->Graph() : ComPtr<IFilterGraph2>();
    }

protected:
    std::shared_ptr<DsPlayerControl> control_;
};
