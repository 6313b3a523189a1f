#pragma once

#include "app/component_accessor.h"

#include <boost/signals2.hpp>

#include <cstdint>

// The play order of the preview; the playlist container interprets it when it picks the next or
// the previous item.
enum class Navigation : std::int32_t {
    InOrder = 0,
    RepeatAll = 1,
    RepeatOne = 2,
    Shuffle = 3,
    PlayOne = 4,
};

// Holds the play order and keeps it in the settings. Main thread only.
class IZoPlaybackNavigate {
public:
    using NavigationSignal = boost::signals2::signal<void(const Navigation&)>;

    virtual void SetNavigation(Navigation mode) = 0;
    // Never fails.
    virtual Navigation GetNavigation() = 0;
    // The slot runs after every change, when the new mode is already stored.
    virtual boost::signals2::connection ConnectNavigationChanged(
        const NavigationSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual ~IZoPlaybackNavigate() = default;
};

class ZoPlaybackNavigateEmpty final : public IZoPlaybackNavigate {
public:
    void SetNavigation(Navigation) override {}
    Navigation GetNavigation() override { return Navigation::InOrder; }
    boost::signals2::connection ConnectNavigationChanged(
        const NavigationSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoPlaybackNavigate> {
    static constexpr const char* kName = "ZoPlaybackNavigate";
    using Empty = ZoPlaybackNavigateEmpty;
};
