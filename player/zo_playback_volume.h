#pragma once

#include "app/i_zo_playback_volume.h"
#include "app/i_zo_query_interface.h"

// Preview volume (0..100) and mute, loaded from and written to "Playback\Volume" and
// "Playback\Mute". The setting is written before the signal fires.
class ZoPlaybackVolume final : public IZoPlaybackVolume {
public:
    explicit ZoPlaybackVolume(IZoQueryInterface* registry);

    void StepVolume(bool up) override;
    void SetVolume(int volume) override;
    int GetVolume() override;
    boost::signals2::connection ConnectVolumeChanged(
        const VolumeSignal::slot_type& slot, boost::signals2::connect_position position) override;
    void SetMute(bool mute) override;
    bool GetMute() override;
    boost::signals2::connection ConnectMuteChanged(
        const MuteSignal::slot_type& slot, boost::signals2::connect_position position) override;

private:
    VolumeSignal volumeChanged_;
    MuteSignal muteChanged_;
    IZoQueryInterface* registry_;
    int volume_ = 50;
    bool mute_ = false;
};
