#include "ui/player/progress_logic.h"

#include "app/component_accessor.h"
#include "platform/win_trackbar.h"
#include "ui/main/c_progress_dlg.h"
#include "ui/player/player_tip_texts.h"
#include "ui/player/trackbar_hand_cursor.h"

namespace {

constexpr int kRange = 1000;

}  // namespace

std::shared_ptr<IZoPlayback> ProgressLogic::Playback() const { return ComponentAccessor<IZoPlayback>(registry_).Get(); }

HWND ProgressLogic::Bar() const { return m_window ? GetDlgItem(m_window, CProgressDlg::kSeekBar) : nullptr; }

bool ProgressLogic::OnWindowChanged(HWND) {
    state_.disconnect();
    position_.disconnect();
    duration_.disconnect();
    click_.reset();
    tip_.reset();
    dragging_ = false;
    HWND bar = Bar();
    if (!bar) return true;
    auto playback = Playback();
    state_ = playback->ConnectStateChanged([this](const ZoPlayerState& state) { OnState(state); },
                                           boost::signals2::at_back);
    position_ = playback->ConnectPositionChanged([this](const float& position) { OnPosition(position); },
                                                 boost::signals2::at_back);
    duration_ = playback->ConnectDurationChanged([this](const float& duration) { OnDuration(duration); },
                                                 boost::signals2::at_back);
    tip_ = std::make_unique<TrackbarTooltip>([this](float fraction) {
        return SeekTipText(fraction, static_cast<double>(Playback()->GetDuration()));
    });
    tip_->SubclassWindow(bar);
    click_ = std::make_unique<TrackbarClickPosExplicit>();
    click_->SubclassWindow(bar);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kRange));
    if (playback->GetState() == ZoPlayerState::Stopped) OnState(ZoPlayerState::Stopped);
    else OnDuration(playback->GetDuration());
    return true;
}

void ProgressLogic::OnState(ZoPlayerState state) {
    if (state != ZoPlayerState::Stopped) return;
    HWND bar = Bar();
    SendMessageW(bar, TBM_SETPOS, TRUE, 0);
    EnableWindow(bar, FALSE);
}

void ProgressLogic::OnDuration(float duration) {
    EnableWindow(Bar(), duration > 0 ? TRUE : FALSE);
    OnPosition(Playback()->GetPosition());
}

void ProgressLogic::OnPosition(float position) {
    if (dragging_) return;
    const float duration = Playback()->GetDuration();
    if (duration < 0) return;
    const int value = duration > 0 ? static_cast<int>(position / duration * kRange) : 0;
    HWND bar = Bar();
    if (SendMessageW(bar, TBM_GETPOS, 0, 0) != value) SendMessageW(bar, TBM_SETPOS, TRUE, value);
}

void ProgressLogic::OnSeekTrack(WORD code) {
    dragging_ = code == TB_THUMBTRACK;
    if (code != TB_ENDTRACK) return;
    auto playback = Playback();
    if (playback->GetDuration() >= 0)
        playback->SetPosition(static_cast<float>(SendMessageW(Bar(), TBM_GETPOS, 0, 0)) / kRange);
}

BOOL ProgressLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                         DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    if (uMsg == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == Bar()) {
        OnSeekTrack(LOWORD(wParam));
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_SETCURSOR) return SetHandCursorOver(Bar(), wParam, lResult) ? TRUE : FALSE;
    return FALSE;
}
