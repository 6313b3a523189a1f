#pragma once

#include "app/i_zo_playback_navigate.h"
#include "app/i_zo_query_interface.h"

// The play order of the preview, loaded from and written to "Playback\Navigate".
class ZoPlaybackNavigate final : public IZoPlaybackNavigate {
public:
    explicit ZoPlaybackNavigate(IZoQueryInterface* registry);

    // Choosing the active mode again, or a mode out of range, selects InOrder: each toolbar button
    // toggles its mode.
    void SetNavigation(Navigation mode) override;
    Navigation GetNavigation() override;
    boost::signals2::connection ConnectNavigationChanged(
        const NavigationSignal::slot_type& slot,
        boost::signals2::connect_position position) override;

private:
    NavigationSignal changed_;
    IZoQueryInterface* registry_;
    int mode_ = 0;
};
