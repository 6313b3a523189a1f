/*
 * Lets listeners connect through the encoding queue's interface while the test fires the signals
 * itself through the public members, each of which serves the Connect method of its kind.
 */
#pragma once
// An encoding queue whose run signals the test emits itself; its commands do nothing.

#include "playlist/i_zo_encoding_mgr.h"

namespace test {

class SignallingQueue : public ZoEncodingMgrEmpty {
public:
    // Dropping the returned connection does not disconnect the slot; a caller who wants that wraps
    // it in a scoped_connection.
    boost::signals2::connection ConnectProgress(const ProgressSignal::slot_type& slot) override {
        return progress.connect(slot);
    }
    boost::signals2::connection ConnectTime(const TimeSignal::slot_type& slot) override {
        return time.connect(slot);
    }
    boost::signals2::connection ConnectStarted(const StartedSignal::slot_type& slot) override {
        return started.connect(slot);
    }
    boost::signals2::connection ConnectFinished(const FinishedSignal::slot_type& slot) override {
        return finished.connect(slot);
    }
    boost::signals2::connection ConnectTrackStarted(
        const TrackStartedSignal::slot_type& slot) override {
        return trackStarted.connect(slot);
    }
    boost::signals2::connection ConnectLog(const LogSignal::slot_type& slot) override {
        return log.connect(slot);
    }
    boost::signals2::connection ConnectTrackFinished(
        const TrackFinishedSignal::slot_type& slot) override {
        return trackFinished.connect(slot);
    }

    // Emitting runs the connected slots on the emitting thread before the call returns, so a test
    // can check their effect right afterwards.
    ProgressSignal progress;
    TimeSignal time;
    StartedSignal started;
    FinishedSignal finished;
    TrackStartedSignal trackStarted;
    LogSignal log;
    TrackFinishedSignal trackFinished;
};

}  // namespace test
