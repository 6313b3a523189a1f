#pragma once

#include "playlist/list_image_target.h"

// The conversion run's marks in a track list: the row of the track being converted cycles through
// 20 animation frames (one every 50 ms, so one cycle a second) and each finished row keeps a
// success or failure image. The owner routes the run's signals and the list's timer here.
// Main thread only.
class EncodingMarkAnimation {
public:
    static constexpr UINT_PTR kTimerId = 92;
    static constexpr UINT kFramePeriodMs = 50;
    static constexpr int kSuccessImage = 0;
    static constexpr int kFailureImage = 1;
    static constexpr int kFirstFrameImage = 2;
    static constexpr int kFrameCount = 20;

    explicit EncodingMarkAnimation(ListImageTarget& target) : target_(target) {}

    // A new run: the marks of the previous one vanish.
    void OnRunStarted();
    void OnTrackStarted(unsigned long itemId);
    // True when the timer is the animation's and was handled.
    bool OnTimer(UINT_PTR timerId);
    void OnTrackFinished(bool succeeded);
    unsigned long CurrentItemId() const { return currentItemId_; }

private:
    void ShowNextFrame();

    ListImageTarget& target_;
    unsigned long currentItemId_ = 0;
    int frame_ = 0;
};
