/*
 * Turns playback signals into one line of text in a dialog control. Attach wires three signals to
 * the given window, and position and duration changes both end in OnPosition, which combines the
 * two values, while an item start blanks the line.
 */
#include "ui/main/playback_status_text.h"

#include "app/component_accessor.h"
#include "platform/win_dialog.h"
#include "player/i_zo_playback.h"
#include "ui/player/player_tip_texts.h"

void PlaybackStatusText::Attach(HWND window, int textId) {
    // The old connections go before the early return below, so attaching a null window really ends
    // the updates.
    position_.disconnect();
    duration_.disconnect();
    item_.disconnect();
    window_ = window;
    textId_ = textId;
    if (!window) return;
    auto playback = ComponentAccessor<IZoPlayback>(registry_).Get();
    position_ = playback->ConnectPositionChanged([this](const float& seconds) { OnPosition(seconds); },
                                                 boost::signals2::at_back);
    // The slot ignores the value it is given: it fetches the position, and OnPosition reads the
    // duration itself. The text thus gains its total even if the position does not change.
    duration_ = playback->ConnectDurationChanged(
        [this](const float&) { OnPosition(ComponentAccessor<IZoPlayback>(registry_).Get()->GetPosition()); },
        boost::signals2::at_back);
    item_ = playback->ConnectItemStarted([this](const std::shared_ptr<PlaylistItem>&, const ULONG&) { SetText(L""); },
                                         boost::signals2::at_back);
    SetText(L"");
}

void PlaybackStatusText::OnPosition(float seconds) {
    const float duration = ComponentAccessor<IZoPlayback>(registry_).Get()->GetDuration();
    SetText(PositionText(seconds, duration));
}

void PlaybackStatusText::SetText(const std::wstring& text) {
    if (window_) SetDlgItemTextW(window_, textId_, text.c_str());
}
