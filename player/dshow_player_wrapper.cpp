#include "player/dshow_player_wrapper.h"

#include "app/component_accessor.h"
#include "platform/graph/graph_types.h"

ZoPlayerState DshowPlayerWrapper::Play() {
    if (control_) control_->Run();
    return GetState();
}

ZoPlayerState DshowPlayerWrapper::Pause() {
    if (control_) control_->Pause();
    return GetState();
}

ZoPlayerState DshowPlayerWrapper::SetPosition(float fraction) {
    if (control_) control_->SetPositionFraction(fraction);
    return GetState();
}

float DshowPlayerWrapper::GetPosition(float* duration) {
    if (duration) *duration = control_ ? control_->GetDuration(-1.0f) : -1.0f;
    return control_ ? control_->GetPosition(0.0f) : 0.0f;
}

bool DshowPlayerWrapper::CanSeek() { return control_ && control_->CanSeek(); }

ZoPlayerState DshowPlayerWrapper::GetState() {
    if (!control_) return ZoPlayerState::Stopped;
    if (control_->IsRunning()) return ZoPlayerState::Playing;
    if (control_->IsPaused()) return ZoPlayerState::Paused;
    return ZoPlayerState::Stopped;
}

void DshowPlayerWrapper::OnGraphEvent(long code, LONG_PTR param1, LONG_PTR) {
    if (code == EC_VIDEO_SIZE_CHANGED)
        GetComponent<IZoPlayerFrame>()->SetVideoSize(LOWORD(static_cast<std::uintptr_t>(param1)),
                                                     HIWORD(static_cast<std::uintptr_t>(param1)));
}

void DshowPlayerWrapper::OnGraphComplete(long code, HRESULT) {
    if (code == EC_ERRORABORT) {
        callback_->OnPlaybackError();
    } else {
        callback_->OnPlaybackEnded(0);
    }
    UpdateMenus();
}

void DshowPlayerWrapper::DetachFrame() {
    // The graph goes with the frame (its window destroyed when the main window is made anew): a
    // player that was playing or paused says so, so that the commands show it stopped and offer
    // Play again. A graph already closed (the player's own release) has nothing to tell.
    const bool wasOpen = GetState() != ZoPlayerState::Stopped;
    if (control_) control_->Close();
    UpdateMenus();
    if (wasOpen) callback_->OnStateChanged();
}
