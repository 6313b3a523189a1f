#pragma once

#include "app/i_zo_playback.h"
#include "app/i_zo_query_interface.h"

#include <memory>

// Plays the playlist manager's playing item through one player at a time, made by the factories
// registered per media kind, and moves on when an item ends or cannot be played. Must be created
// on the main thread: its hidden window, which runs the polls and the players' deferred reports,
// belongs to the thread that creates it.
class ZoPlayback final : public IZoPlayback {
public:
    explicit ZoPlayback(IZoQueryInterface* registry);
    ~ZoPlayback() override;
    ZoPlayback(const ZoPlayback&) = delete;
    ZoPlayback& operator=(const ZoPlayback&) = delete;

    void PlayNext() override;
    void PlayPrevious() override;
    std::shared_ptr<PlaylistItem> GetCurrentItem(ULONG* itemId) override;
    boost::signals2::connection ConnectItemStarted(const ItemSignal::slot_type& slot,
                                                   Position position) override;
    void SetPosition(float fraction) override;
    void StepForward() override;
    void StepBackward() override;
    float GetPosition() override;
    boost::signals2::connection ConnectPositionChanged(const SecondsSignal::slot_type& slot,
                                                       Position position) override;
    boost::signals2::connection ConnectPositionChangedFast(const SecondsSignal::slot_type& slot,
                                                           Position position) override;
    float GetDuration() override;
    boost::signals2::connection ConnectDurationChanged(const SecondsSignal::slot_type& slot,
                                                       Position position) override;
    void Play() override;
    void TogglePlayPause() override;
    void TogglePause() override;
    void Stop() override;
    void Restart() override;
    ZoPlayerState GetState() override;
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type& slot,
                                                    Position position) override;
    boost::signals2::connection ConnectError(const ErrorSignal::slot_type& slot,
                                             Position position) override;
    void RegisterPlayerFactory(const ZoPlayerFactory& factory, int kind) override;
    int QueryPlayerFlag() override;
    ZoPlaybackImpl* GetImpl() override;

private:
    friend class ZoPlaybackImpl;

    ItemSignal itemStarted_;
    SecondsSignal positionChanged_;
    SecondsSignal positionChangedFast_;
    SecondsSignal durationChanged_;
    StateSignal stateChanged_;
    ErrorSignal error_;
    std::shared_ptr<ZoPlaybackImpl> impl_;
};
