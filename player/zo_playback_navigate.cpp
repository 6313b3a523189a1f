/*
 * Holds the navigation mode as an int that mirrors one stored setting: the constructor reads it
 * once, and a change goes to the member, the setting and the listeners, in that order.
 */
#include "player/zo_playback_navigate.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"

namespace {

constexpr wchar_t kNavigateSetting[] = L"Playback\\Navigate";
constexpr char kUseKey[] = "ZoPlaybackNavigate";
constexpr unsigned kLastMode = static_cast<unsigned>(Navigation::PlayOne);

}  // namespace

ZoPlaybackNavigate::ZoPlaybackNavigate(IZoQueryInterface* registry) : registry_(registry) {
    int stored = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
                     .Get()
                     ->ReadInt(kNavigateSetting, 0);
    // The unsigned cast turns a negative stored value into a huge one, so one comparison rejects
    // both ends: -1 and kLastMode + 1 both become 0.
    mode_ = static_cast<unsigned>(stored) > kLastMode ? 0 : stored;
}

void ZoPlaybackNavigate::SetNavigation(Navigation mode) {
    int value = static_cast<int>(mode);
    // Choosing 0 while 0 is active ends at the next line, with nothing written or signalled.
    if (static_cast<unsigned>(value) > kLastMode || value == mode_) value = 0;
    if (value == mode_) return;
    mode_ = value;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteInt(kNavigateSetting, value);
    changed_(static_cast<Navigation>(value));
}

Navigation ZoPlaybackNavigate::GetNavigation() { return static_cast<Navigation>(mode_); }

boost::signals2::connection ZoPlaybackNavigate::ConnectNavigationChanged(
    const NavigationSignal::slot_type& slot, boost::signals2::connect_position position) {
    return changed_.connect(slot, position);
}
