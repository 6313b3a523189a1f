/*
 * Links a dialog's trackbar with the playback volume in both directions. Scrolls from the bar
 * reach SetVolume through ProcessVolumeMessage, and the volume's change signal comes back through
 * ApplyVolume, which moves the thumb if it stands elsewhere. AttachVolume sets this up, and undoes
 * it for a null dialog.
 */
#include "ui/player/volume_control.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback_volume.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_trackbar.h"
#include "ui/player/player_key_relay.h"
#include "ui/player/player_tip_texts.h"
#include "ui/player/trackbar_hand_cursor.h"

namespace {

constexpr int kVolumeRange = 100;

}  // namespace

HWND VolumeControl::Bar() const { return dialog_ ? GetDlgItem(dialog_, ids_.volumeBar) : nullptr; }

void VolumeControl::AttachVolume(IZoQueryInterface* registry, HWND dialog, VolumeShown shown) {
    // The old slot goes first, so a volume change cannot reach shown_ or dialog_ while they are
    // being replaced.
    volume_.disconnect();
    tip_.reset();
    click_.reset();
    registry_ = registry;
    dialog_ = dialog;
    shown_ = std::move(shown);
    if (!dialog_) return;
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    volume_ = volume->ConnectVolumeChanged([this](const int& v) { ApplyVolume(v); },
                                           boost::signals2::at_back);
    if (HWND bar = Bar()) {
        click_ = std::make_unique<TrackbarClickPosExplicit>();
        click_->SubclassWindow(bar);
        tip_ = std::make_unique<TrackbarTooltip>(
            [](float fraction) { return VolumeTipText(fraction); });
        tip_->SubclassWindow(bar);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kVolumeRange));
    }
    ApplyVolume(volume->GetVolume());
}

void VolumeControl::ApplyVolume(int volume) {
    if (!dialog_) return;
    if (shown_) shown_(volume);
    HWND bar = Bar();
    // During a drag the thumb already stands at the value it caused, so it is left alone.
    if (bar && SendMessageW(bar, TBM_GETPOS, 0, 0) != volume)
        SendMessageW(bar, TBM_SETPOS, TRUE, volume);
}

// The volume follows a drag at every step, and a click or a key at once.
void VolumeControl::OnVolumeScroll(WORD code, WORD position) {
    // The scroll message carries a position for these two codes; for the others the bar itself is
    // asked.
    const int value = code == TB_THUMBTRACK || code == TB_THUMBPOSITION
                          ? position
                          : static_cast<int>(SendMessageW(Bar(), TBM_GETPOS, 0, 0));
    ComponentAccessor<IZoPlaybackVolume>(registry_).Get()->SetVolume(value);
}

BOOL VolumeControl::ProcessVolumeMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    if (!dialog_) return FALSE;
    if (RelayPlayerCommand(ids_.commands, msg, wParam, lResult)) return TRUE;
    // The lParam test keeps a null control from matching a missing bar.
    if (msg == WM_HSCROLL && lParam && reinterpret_cast<HWND>(lParam) == Bar()) {
        OnVolumeScroll(LOWORD(wParam), HIWORD(wParam));
        lResult = 0;
        return TRUE;
    }
    if (msg == WM_SETCURSOR) return SetHandCursorOver(Bar(), wParam, lResult) ? TRUE : FALSE;
    return FALSE;
}
