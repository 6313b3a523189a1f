/*
 * Keeps the volume and the mute flag in memory, read once from the settings at construction, so
 * the getters need no settings access. Each setter drops a value equal to the current one;
 * otherwise it updates the member before it fires its signal, so a slot that asks the getter sees
 * the new value. The two values are independent: muting leaves the volume as it was.
 */
#include "player/zo_playback_volume.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"

#include <algorithm>

namespace {

constexpr wchar_t kVolumeSetting[] = L"Playback\\Volume";
constexpr wchar_t kMuteSetting[] = L"Playback\\Mute";
constexpr char kUseKey[] = "ZoPlaybackVolume";

int ClampVolume(int volume) { return std::clamp(volume, 0, 100); }

}  // namespace

ZoPlaybackVolume::ZoPlaybackVolume(IZoQueryInterface* registry) : registry_(registry) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get();
    // A hand-edited value outside the range would drive the renderer above full scale.
    volume_ = ClampVolume(settings->ReadInt(kVolumeSetting, 50));
    mute_ = settings->ReadInt(kMuteSetting, 0) != 0;
}

// SetVolume does the clamping: from 98 a step up asks for 103 and lands on 100, and a further step
// up changes nothing, so it neither writes nor signals.
void ZoPlaybackVolume::StepVolume(bool up) { SetVolume(up ? volume_ + 5 : volume_ - 5); }

void ZoPlaybackVolume::SetVolume(int volume) {
    volume = ClampVolume(volume);
    if (volume == volume_) return;
    volume_ = volume;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteInt(kVolumeSetting, volume);
    volumeChanged_(volume);
}

int ZoPlaybackVolume::GetVolume() { return volume_; }

boost::signals2::connection ZoPlaybackVolume::ConnectVolumeChanged(
    const VolumeSignal::slot_type& slot, boost::signals2::connect_position position) {
    return volumeChanged_.connect(slot, position);
}

void ZoPlaybackVolume::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteInt(kMuteSetting, mute ? 1 : 0);
    muteChanged_(mute);
}

bool ZoPlaybackVolume::GetMute() { return mute_; }

boost::signals2::connection ZoPlaybackVolume::ConnectMuteChanged(
    const MuteSignal::slot_type& slot, boost::signals2::connect_position position) {
    return muteChanged_.connect(slot, position);
}
