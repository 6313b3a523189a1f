/*
 * Passes the encoding queue's signals and the control's timer messages to one animation object,
 * which works on the rows through the image target.
 */
#include "ui/track_list/zo_playlist_view_encoding_mark.h"

#include "app/component_accessor.h"
#include "playlist/i_zo_encoding_mgr.h"

ZoPlaylistViewEncodingMark::ZoPlaylistViewEncodingMark(HWND listView, IZoQueryInterface* registry)
    : window_(this, 0), target_(listView), animation_(target_) {
    window_.SubclassWindow(listView);
    auto queue = ComponentAccessor<IZoEncodingMgr>(registry).Get();
    connections_.emplace_back(queue->ConnectStarted([this] { animation_.OnRunStarted(); }));
    connections_.emplace_back(queue->ConnectTrackStarted(
        [this](const std::shared_ptr<PlaylistItem>&, const unsigned long& id) {
            animation_.OnTrackStarted(id);
        }));
    connections_.emplace_back(
        queue->ConnectTrackFinished([this](const ZoTrackFinishedParam* result) {
            // A null result counts as a failed track.
            animation_.OnTrackFinished(result && result->succeeded);
        }));
    images_ = std::make_unique<MarkerImages>(listView, kBitmapId);
}

ZoPlaylistViewEncodingMark::~ZoPlaylistViewEncodingMark() {
    // Disconnecting first keeps a queue signal from reaching the animation during the teardown
    // below.
    connections_.clear();
    if (window_.m_hWnd) {
        target_.StopTimer(EncodingMarkAnimation::kTimerId);
        target_.ClearAllImages();
        window_.UnsubclassWindow();
    }
    // Released after ClearAllImages, so the rows let go of their images first.
    images_.reset();
}

BOOL ZoPlaylistViewEncodingMark::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM,
                                                      LRESULT& result, DWORD mapId) {
    if (mapId != 0 || msg != WM_TIMER) return FALSE;
    // A timer id the animation does not claim returns FALSE, leaving the message to the control's
    // own handling.
    if (!animation_.OnTimer(static_cast<UINT_PTR>(wParam))) return FALSE;
    result = 0;
    return TRUE;
}
