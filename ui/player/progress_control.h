#pragma once
// The seek trackbar of a player dialog and the position, title and length texts, each where the
// dialog has it: the bar follows the playback's position over its duration (0..1000) and rests
// while nothing plays or the duration is unknown; the end of a drag or a click on the bar seeks
// there, once. A tip over the bar tells the time under the pointer or the thumb, and the bar shows
// the hand cursor. The position reads "01:05 / 03:20", or why an item cannot be played ("Cannot
// find a file: clip.mp4") until the next starts, and is cleared when an item starts; the title and
// length name the item that plays, or the playlist's next one while stopped. Main thread.

#include "app/i_zo_playback.h"
#include "ui/player/trackbar_click_pos_explicit.h"
#include "ui/player/trackbar_tooltip.h"

#include <boost/signals2.hpp>

#include <memory>
#include <span>

class IZoQueryInterface;
struct PlaylistItem;

struct ProgressControlIds {
    int seekBar = 0;       // 0: the dialog has no seek bar
    int positionText = 0;  // 0: the dialog has no such text
    int titleText = 0;
    int lengthText = 0;
    std::span<const UINT> commands = {};  // buttons relayed to the main window as they are
};

class ProgressControl {
public:
    explicit ProgressControl(const ProgressControlIds& ids) : ids_(ids) {}
    ProgressControl(const ProgressControl&) = delete;
    ProgressControl& operator=(const ProgressControl&) = delete;

    // With a dialog: follows the playback into it and shows where it stands now. Null: lets go of
    // the dialog it followed.
    void AttachProgress(IZoQueryInterface* registry, HWND dialog);
    // The seek commands, WM_HSCROLL from the seek bar and WM_SETCURSOR over it.
    BOOL ProcessProgressMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

private:
    bool NamesItem() const { return ids_.titleText || ids_.lengthText; }
    std::shared_ptr<IZoPlayback> Playback() const;
    HWND Bar() const;
    void SetText(int id, const std::wstring& text) const;
    void OnPlaybackState(ZoPlayerState state);
    void OnPlaybackPosition(float position);
    void OnPlaybackDuration(float duration);
    void OnPlaybackItem(std::shared_ptr<PlaylistItem> item);
    void OnSeekTrack(WORD code);

    ProgressControlIds ids_;
    IZoQueryInterface* registry_ = nullptr;
    HWND dialog_ = nullptr;
    std::unique_ptr<TrackbarTooltip> tip_;
    std::unique_ptr<TrackbarClickPosExplicit> click_;
    boost::signals2::scoped_connection state_, position_, duration_, item_, playing_, error_;
    bool dragging_ = false;  // the user holds the thumb: positions do not move it
};
