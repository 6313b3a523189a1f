#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The figures of the encoding progress dialog. The queue's progress and time reports arrive on its
// transcoding thread and are kept in atomics; the dialog's timer reads them on the main thread, so
// a display tick may combine two reports but never reads a torn value. Everything else is main
// thread only.
class EncodingProgress {
public:
    static constexpr int kBarRange = 10000;

    struct Display {
        int barPosition = 0;
        // No known total: the taskbar button shows an indeterminate state instead of values.
        bool indeterminate = true;
        std::uint64_t taskbarDone = 0;
        std::uint64_t taskbarTotal = 0;
        // "finished / total", and the percentage on a second line when the total is known.
        std::wstring countText;
        std::wstring elapsedText;
        // "-" while the estimate is exactly 0.
        std::wstring remainingText;
    };

    // Any thread.
    void OnProgress(float doneSeconds, float totalSeconds);
    void OnTime(float elapsedSeconds, float remainingSeconds);

    // Main thread: a run of trackCount tracks begins; finished count back to 0.
    void BeginRun(int trackCount);
    // Main thread: the run's started signal; progress and times back to 0.
    void ResetFigures();
    void OnTrackFinished() { ++finished_; }

    Display Snapshot() const;

private:
    std::atomic<float> done_{0};
    std::atomic<float> total_{0};
    std::atomic<float> elapsed_{0};
    std::atomic<float> remaining_{0};
    int trackCount_ = 0;
    int finished_ = 0;
};
