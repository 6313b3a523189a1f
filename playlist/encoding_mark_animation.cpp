/*
 * Drives one row's image from the run's signals and the list's timer: a track's start shows a
 * frame at once, each tick shows the next, and its end stops the timer before setting the result
 * image.
 */
#include "playlist/encoding_mark_animation.h"

void EncodingMarkAnimation::OnRunStarted() { target_.ClearAllImages(); }

void EncodingMarkAnimation::OnTrackStarted(unsigned long itemId) {
    frame_ = 0;
    currentItemId_ = itemId;
    target_.StartTimer(kTimerId, kFramePeriodMs);
    ShowNextFrame();
}

bool EncodingMarkAnimation::OnTimer(UINT_PTR timerId) {
    if (timerId != kTimerId) return false;
    ShowNextFrame();
    return true;
}

void EncodingMarkAnimation::OnTrackFinished(bool succeeded) {
    target_.StopTimer(kTimerId);
    target_.SetItemImage(currentItemId_, succeeded ? kSuccessImage : kFailureImage);
    currentItemId_ = 0;
}

void EncodingMarkAnimation::ShowNextFrame() {
    target_.SetItemImage(currentItemId_, kFirstFrameImage + frame_);
    // frame_ stays within 0 to 19, so the images run from 2 to 21 and then begin at 2 again.
    frame_ = (frame_ + 1) % kFrameCount;
}
