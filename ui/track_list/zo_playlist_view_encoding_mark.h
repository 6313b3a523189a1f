#pragma once

#include "platform/contained_window.h"
#include "playlist/encoding_mark_animation.h"
#include "ui/track_list/list_view_image_target.h"
#include "ui/track_list/marker_images.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

class IZoQueryInterface;

// The conversion run's marks on a track list control: subclasses the control for its animation
// timer and follows the encoding queue's started, track-started and track-finished signals. The
// control's rows must hold playlist item ids as item data. Its images (bitmap 303) become the
// control's small images while it lives. Destroying the mark clears every row's image. Main thread
// only.
class ZoPlaylistViewEncodingMark final : public CMessageMap {
public:
    ZoPlaylistViewEncodingMark(HWND listView, IZoQueryInterface* registry);
    ~ZoPlaylistViewEncodingMark();
    ZoPlaylistViewEncodingMark(const ZoPlaylistViewEncodingMark&) = delete;
    ZoPlaylistViewEncodingMark& operator=(const ZoPlaylistViewEncodingMark&) = delete;

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    static constexpr int kBitmapId = 303;

    CContainedWindow window_;
    std::unique_ptr<MarkerImages> images_;
    ListViewImageTarget target_;
    EncodingMarkAnimation animation_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
