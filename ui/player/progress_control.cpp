/*
 * Keeps a dialog's seek bar and texts in step with the playback, and turns the end of a drag or a
 * click into a seek. AttachProgress connects playback and playlist signals to the OnPlayback
 * methods, which write to the controls; in the other direction the dialog passes its messages to
 * ProcessProgressMessage, which hands the bar's scrolls to OnSeekTrack. The two directions share
 * dragging_, which keeps playback reports from pulling the thumb out of the user's hand. Control
 * ids of 0 switch off the parts a dialog lacks.
 */
#include "ui/player/progress_control.h"

#include "app/component_accessor.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/media_value_format.h"
#include "playlist/playlist_item.h"
#include "ui/player/playback_error_text.h"
#include "ui/player/player_key_relay.h"
#include "ui/player/player_tip_texts.h"
#include "ui/player/trackbar_hand_cursor.h"

namespace {

// Thumb steps over the whole duration: a quarter of the way is position 250, whatever the length.
constexpr int kRange = 1000;

}  // namespace

std::shared_ptr<IZoPlayback> ProgressControl::Playback() const {
    return ComponentAccessor<IZoPlayback>(registry_).Get();
}

HWND ProgressControl::Bar() const {
    return dialog_ && ids_.seekBar ? GetDlgItem(dialog_, ids_.seekBar) : nullptr;
}

void ProgressControl::SetText(int id, const std::wstring& text) const {
    if (id && dialog_) SetDlgItemTextW(dialog_, id, text.c_str());
}

void ProgressControl::AttachProgress(IZoQueryInterface* registry, HWND dialog) {
    // The old slots and subclasses go before registry_ and dialog_ change, so no callback set up
    // for the old dialog runs against the new one, and attaching again leaves no double
    // connections.
    state_.disconnect();
    position_.disconnect();
    duration_.disconnect();
    item_.disconnect();
    playing_.disconnect();
    error_.disconnect();
    click_.reset();
    tip_.reset();
    dragging_ = false;
    registry_ = registry;
    dialog_ = dialog;
    if (!dialog_) return;
    HWND bar = Bar();
    if (!bar && !ids_.positionText) return;
    auto playback = Playback();
    if (bar)
        state_ = playback->ConnectStateChanged(
            [this](const ZoPlayerState& state) { OnPlaybackState(state); },
            boost::signals2::at_back);
    position_ = playback->ConnectPositionChanged(
        [this](const float& position) { OnPlaybackPosition(position); }, boost::signals2::at_back);
    duration_ = playback->ConnectDurationChanged(
        [this](const float& duration) { OnPlaybackDuration(duration); }, boost::signals2::at_back);
    // An item that cannot be played says why in the position text while the playback waits
    // before the next one; that one's start clears it.
    if (ids_.positionText)
        error_ = playback->ConnectError(
            [this](const std::shared_ptr<PlaylistItem>&, const std::wstring& message) {
                SetText(ids_.positionText, PlaybackErrorLine(message, /*fileNameOnly=*/true));
            },
            boost::signals2::at_back);
    const bool hasTexts = ids_.positionText || NamesItem();
    if (hasTexts)
        item_ = playback->ConnectItemStarted([this](const std::shared_ptr<PlaylistItem>& item,
                                                    const ULONG&) { OnPlaybackItem(item); },
                                             boost::signals2::at_back);
    // While stopped the title and length name what would play next.
    if (NamesItem())
        playing_ = ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->ConnectPlayingItemChanged(
            [this](const PlaylistItemPtr&, PlaylistItemId) {
                // A running item is named by its own start signal, so a change in the list is
                // shown in the stopped state alone.
                if (Playback()->GetState() == ZoPlayerState::Stopped) OnPlaybackItem(nullptr);
            },
            boost::signals2::at_back);
    if (bar) {
        tip_ = std::make_unique<TrackbarTooltip>([this](float fraction) {
            return SeekTipText(fraction, static_cast<double>(Playback()->GetDuration()));
        });
        tip_->SubclassWindow(bar);
        click_ = std::make_unique<TrackbarClickPosExplicit>();
        click_->SubclassWindow(bar);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kRange));
        // Signals report changes, so the present state is applied by hand; the duration path also
        // places the thumb through OnPlaybackPosition.
        if (playback->GetState() == ZoPlayerState::Stopped) OnPlaybackState(ZoPlayerState::Stopped);
        else OnPlaybackDuration(playback->GetDuration());
    }
    if (hasTexts) OnPlaybackItem(playback->GetCurrentItem(nullptr));
}

void ProgressControl::OnPlaybackState(ZoPlayerState state) {
    // Other states need no work here: the bar is enabled again by OnPlaybackDuration once a length
    // above 0 is known.
    if (state != ZoPlayerState::Stopped) return;
    HWND bar = Bar();
    SendMessageW(bar, TBM_SETPOS, TRUE, 0);
    EnableWindow(bar, FALSE);
}

void ProgressControl::OnPlaybackDuration(float duration) {
    SetText(ids_.lengthText, duration >= 0
                                 ? FormatDuration(static_cast<std::int64_t>(duration + 0.5f))
                                 : std::wstring());
    if (HWND bar = Bar()) EnableWindow(bar, duration > 0 ? TRUE : FALSE);
    // The thumb and the position text both depend on the duration, so they are worked out again.
    OnPlaybackPosition(Playback()->GetPosition());
}

void ProgressControl::OnPlaybackPosition(float position) {
    const float duration = Playback()->GetDuration();
    HWND bar = Bar();
    if (bar && !dragging_ && duration >= 0) {
        // At 50 s of 200 s this gives 250; a duration of 0 is kept out of the division.
        const int value = duration > 0 ? static_cast<int>(position / duration * kRange) : 0;
        if (SendMessageW(bar, TBM_GETPOS, 0, 0) != value)
            SendMessageW(bar, TBM_SETPOS, TRUE, value);
    }
    SetText(ids_.positionText, PositionText(position, duration));
}

// Every start clears the position; a stop starts the empty item, and the title and length then
// name the playlist's playing item.
void ProgressControl::OnPlaybackItem(std::shared_ptr<PlaylistItem> item) {
    SetText(ids_.positionText, L"");
    if (!NamesItem()) return;
    if (!item) item = ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetPlayingItem(nullptr);
    std::wstring length;
    if (item) item->GetMeta(MetaType::LengthHhmmss, length);
    SetText(ids_.titleText, item ? GetItemDisplayName(item) : std::wstring());
    SetText(ids_.lengthText, length);
}

void ProgressControl::OnSeekTrack(WORD code) {
    // A code other than TB_THUMBTRACK ends the drag, so the thumb follows the playback again from
    // the closing TB_ENDTRACK on.
    dragging_ = code == TB_THUMBTRACK;
    if (code != TB_ENDTRACK) return;
    auto playback = Playback();
    // SetPosition is given a fraction of the duration, not seconds: thumb 250 is sent as 0.25. A
    // negative duration means unknown, and then nothing is sent.
    if (playback->GetDuration() >= 0)
        playback->SetPosition(static_cast<float>(SendMessageW(Bar(), TBM_GETPOS, 0, 0)) / kRange);
}

BOOL ProgressControl::ProcessProgressMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                             LRESULT& lResult) {
    if (!dialog_) return FALSE;
    if (RelayPlayerCommand(ids_.commands, msg, wParam, lResult)) return TRUE;
    // Without the lParam test, a scroll with no control would match a dialog that has no bar, as
    // null equals null.
    if (msg == WM_HSCROLL && lParam && reinterpret_cast<HWND>(lParam) == Bar()) {
        OnSeekTrack(LOWORD(wParam));
        lResult = 0;
        return TRUE;
    }
    if (msg == WM_SETCURSOR) return SetHandCursorOver(Bar(), wParam, lResult) ? TRUE : FALSE;
    return FALSE;
}
