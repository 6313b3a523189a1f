#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct PlaylistItem;
class PlayerWrapper;
class PlayerWrapperCb;
class ZoPlaybackImpl;

// State of the preview's player; the playing-item marker uses the value as an image index.
enum class ZoPlayerState : std::int32_t {
    Playing = 0,
    Paused = 1,
    Stopped = 2,
};

// Makes a player for one item, reporting back through the callback; an empty result means the
// factory cannot play the item.
using ZoPlayerFactory = std::function<std::shared_ptr<PlayerWrapper>(
    PlayerWrapperCb* callback, const std::shared_ptr<PlaylistItem>& item, ULONG itemId)>;

// Preview playback of the playlist manager's playing item. Main thread only; every signal fires on
// the main thread.
class IZoPlayback {
public:
    using ItemSignal =
        boost::signals2::signal<void(const std::shared_ptr<PlaylistItem>&, const ULONG&)>;
    using SecondsSignal = boost::signals2::signal<void(const float&)>;
    using StateSignal = boost::signals2::signal<void(const ZoPlayerState&)>;
    using ErrorSignal =
        boost::signals2::signal<void(const std::shared_ptr<PlaylistItem>&, std::wstring)>;
    using Position = boost::signals2::connect_position;

    virtual void PlayNext() = 0;
    virtual void PlayPrevious() = 0;
    // Empty and *itemId 0 when nothing plays; itemId may be null.
    virtual std::shared_ptr<PlaylistItem> GetCurrentItem(ULONG* itemId) = 0;
    // Also fires with an empty item and id 0 when playback stops.
    virtual boost::signals2::connection ConnectItemStarted(const ItemSignal::slot_type& slot,
                                                           Position position) = 0;
    virtual void SetPosition(float fraction) = 0;
    virtual void StepForward() = 0;
    virtual void StepBackward() = 0;
    // Seconds.
    virtual float GetPosition() = 0;
    virtual boost::signals2::connection ConnectPositionChanged(const SecondsSignal::slot_type& slot,
                                                               Position position) = 0;
    virtual boost::signals2::connection ConnectPositionChangedFast(
        const SecondsSignal::slot_type& slot, Position position) = 0;
    // Seconds; -1 when unknown.
    virtual float GetDuration() = 0;
    virtual boost::signals2::connection ConnectDurationChanged(const SecondsSignal::slot_type& slot,
                                                               Position position) = 0;
    virtual void Play() = 0;
    virtual void TogglePlayPause() = 0;
    virtual void TogglePause() = 0;
    virtual void Stop() = 0;
    virtual void Restart() = 0;
    // Stopped when there is no player, Playing while a playback error is shown.
    virtual ZoPlayerState GetState() = 0;
    virtual boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type& slot,
                                                            Position position) = 0;
    virtual boost::signals2::connection ConnectError(const ErrorSignal::slot_type& slot,
                                                     Position position) = 0;
    // kind is the player media kind the factory serves.
    virtual void RegisterPlayerFactory(const ZoPlayerFactory& factory, int kind) = 0;
    // 0 without a player.
    virtual int QueryPlayerFlag() = 0;
    // The implementation object; not owned by the caller.
    virtual ZoPlaybackImpl* GetImpl() = 0;
    virtual ~IZoPlayback() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoPlaybackEmpty : public IZoPlayback {
public:
    void PlayNext() override {}
    void PlayPrevious() override {}
    std::shared_ptr<PlaylistItem> GetCurrentItem(ULONG*) override { return {}; }
    boost::signals2::connection ConnectItemStarted(const ItemSignal::slot_type&,
                                                   Position) override {
        return {};
    }
    void SetPosition(float) override {}
    void StepForward() override {}
    void StepBackward() override {}
    float GetPosition() override { return 0.0f; }
    boost::signals2::connection ConnectPositionChanged(const SecondsSignal::slot_type&,
                                                       Position) override {
        return {};
    }
    boost::signals2::connection ConnectPositionChangedFast(const SecondsSignal::slot_type&,
                                                           Position) override {
        return {};
    }
    float GetDuration() override { return -1.0f; }
    boost::signals2::connection ConnectDurationChanged(const SecondsSignal::slot_type&,
                                                       Position) override {
        return {};
    }
    void Play() override {}
    void TogglePlayPause() override {}
    void TogglePause() override {}
    void Stop() override {}
    void Restart() override {}
    ZoPlayerState GetState() override { return ZoPlayerState::Stopped; }
    boost::signals2::connection ConnectStateChanged(const StateSignal::slot_type&,
                                                    Position) override {
        return {};
    }
    boost::signals2::connection ConnectError(const ErrorSignal::slot_type&, Position) override {
        return {};
    }
    void RegisterPlayerFactory(const ZoPlayerFactory&, int) override {}
    int QueryPlayerFlag() override { return 0; }
    ZoPlaybackImpl* GetImpl() override { return nullptr; }
};

template <>
struct ComponentTraits<IZoPlayback> {
    static constexpr const char* kName = "ZoPlayback";
    using Empty = ZoPlaybackEmpty;
};
