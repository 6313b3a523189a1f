/*
 * Lets clients set and watch the preview's volume and mute separately; without a live component,
 * ComponentAccessor's Get() hands them a ZoPlaybackVolumeEmpty, which ignores every set and emits
 * nothing.
 */
#pragma once

#include "app/component_accessor.h"

#include <boost/signals2.hpp>

// Volume and mute of the preview, kept in the settings. Main thread only.
class IZoPlaybackVolume {
public:
    using VolumeSignal = boost::signals2::signal<void(int)>;
    using MuteSignal = boost::signals2::signal<void(bool)>;

    virtual void StepVolume(bool up) = 0;
    // Clamped to [0, 100].
    virtual void SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual boost::signals2::connection ConnectVolumeChanged(
        const VolumeSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool GetMute() = 0;
    virtual boost::signals2::connection ConnectMuteChanged(
        const MuteSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual ~IZoPlaybackVolume() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoPlaybackVolumeEmpty : public IZoPlaybackVolume {
public:
    void StepVolume(bool) override {}
    void SetVolume(int) override {}
    // Stays at the top of the range: SetVolume(30) and then GetVolume() still gives 100 here.
    int GetVolume() override { return 100; }
    boost::signals2::connection ConnectVolumeChanged(const VolumeSignal::slot_type&,
                                                     boost::signals2::connect_position) override {
        // An empty connection: connected() is false and disconnect() does nothing, so callers can
        // keep it like a real one.
        return {};
    }
    void SetMute(bool) override {}
    bool GetMute() override { return false; }
    boost::signals2::connection ConnectMuteChanged(const MuteSignal::slot_type&,
                                                   boost::signals2::connect_position) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoPlaybackVolume> {
    // Get() casts what the registry holds under this name to IZoPlaybackVolume unchecked, so the
    // component must be registered as a pointer to that interface.
    static constexpr const char* kName = "ZoPlaybackVolume";
    using Empty = ZoPlaybackVolumeEmpty;
};
