#pragma once

#include "playlist/playing_item_mark.h"
#include "ui/track_list/list_view_image_target.h"
#include "ui/track_list/marker_images.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

class IZoQueryInterface;

// Shows the player's state as the image of one row of a track list control: the item the player
// holds while it plays or pauses, the playlist's next item while it is stopped. Follows the
// playlist manager and the player. Its images (bitmap 301) become the control's small images while
// it lives. Destroying the marker clears its rows. Main thread only.
class PlayingItemMarker {
public:
    PlayingItemMarker(HWND listView, IZoQueryInterface* registry);
    ~PlayingItemMarker();
    PlayingItemMarker(const PlayingItemMarker&) = delete;
    PlayingItemMarker& operator=(const PlayingItemMarker&) = delete;

private:
    int PlayerState();

    static constexpr int kBitmapId = 301;

    IZoQueryInterface* registry_;
    ListViewImageTarget target_;
    std::unique_ptr<PlayingItemMark> mark_;
    std::unique_ptr<MarkerImages> images_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
