#pragma once
// The main dialog's status text while the preview plays: "01:05 / 03:20", or "01:05" alone while
// the duration is unknown; cleared whenever an item starts (a stop starts the empty item).
// Main thread.

#include "app/i_zo_query_interface.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

class PlaybackStatusText {
public:
    explicit PlaybackStatusText(IZoQueryInterface* registry) : registry_(registry) {}

    // Follows the playback into control textId of window; a later call replaces the earlier one.
    // A null window stops following.
    void Attach(HWND window, int textId);

private:
    void OnPosition(float seconds);
    void SetText(const std::wstring& text);

    IZoQueryInterface* registry_;
    HWND window_ = nullptr;
    int textId_ = 0;
    boost::signals2::scoped_connection position_;
    boost::signals2::scoped_connection duration_;
    boost::signals2::scoped_connection item_;
};
