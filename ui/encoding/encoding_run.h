#pragma once

#include "platform/win_types.h"

#include <vector>

class IZoQueryInterface;

// One conversion run of the progress dialog: looks the tracks up, hands them to the encoding queue
// and waits in the queue's call (which keeps the messages flowing) until the run is over, while the
// user may cancel it after a confirmation. Main thread only.
class EncodingRun {
public:
    enum class Result { NotStarted = 0, Finished = 1, Cancelled = 2 };

    EncodingRun(IZoQueryInterface* registry, std::vector<unsigned long> trackIds);
    ~EncodingRun();
    EncodingRun(const EncodingRun&) = delete;
    EncodingRun& operator=(const EncodingRun&) = delete;

    // Runs the tracks still in the active playlist, in the order given; ids without an item are
    // skipped. NotStarted when none is left or a run is already under way (a nested call).
    // owner owns the queue's questions.
    Result Start(HWND owner);
    // Asks whether to cancel and, on Yes, stops the run; nothing without a run.
    void Cancel(HWND owner);
    // Stops the run without asking (the program is closing); nothing without a run.
    void Stop();
    bool IsRunning() const { return cancelEvent_ != nullptr; }
    int TrackCount() const { return trackCount_; }

private:
    void TellMainWindow(LPARAM running);

    IZoQueryInterface* registry_;
    std::vector<unsigned long> trackIds_;
    HANDLE cancelEvent_ = nullptr;
    int trackCount_ = 0;
};
