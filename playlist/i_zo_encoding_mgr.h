#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PlaylistItem;

// The result of one track of a conversion run.
struct ZoTrackFinishedParam {
    unsigned long trackId = 0;
    std::wstring outputPath;  // as far as it was made; empty when no name could be made
    std::wstring message;     // why it failed or was skipped; empty otherwise
    bool succeeded = false;   // true only when the output file is in place
};

// (track id in its playlist, item), in conversion order.
using ZoEncodingTrackList = std::vector<std::pair<unsigned long, std::shared_ptr<PlaylistItem>>>;

// Converts tracks one after another, each on a worker thread, while the calling main thread keeps
// dispatching its messages. Signals say on which thread they come.
class IZoEncodingMgr {
public:
    // Done and total media seconds: main thread at the start and for tracks that did not start,
    // the worker thread while a track converts.
    using ProgressSignal = boost::signals2::signal<void(const float& done, const float& total)>;
    // Elapsed converting time and the remaining estimate in seconds; worker thread.
    using TimeSignal = boost::signals2::signal<void(const float& elapsed, const float& remaining)>;
    using StartedSignal = boost::signals2::signal<void()>;
    using FinishedSignal = boost::signals2::signal<void(const bool& canceled)>;
    using TrackStartedSignal = boost::signals2::signal<void(
        const std::shared_ptr<PlaylistItem>& item, const unsigned long& trackId)>;
    // Output and renaming lines on the main thread; FFmpeg's errors on any thread.
    using LogSignal = boost::signals2::signal<void(const std::wstring& line)>;
    // Main thread; the record lives until the slot returns.
    using TrackFinishedSignal = boost::signals2::signal<void(const ZoTrackFinishedParam* result)>;

    // Main thread; returns when the run is over. stopEvent (a manual-reset event, not owned, may
    // be null) cancels the run when set; owner owns the overwrite question.
    virtual void EncodeTracks(const ZoEncodingTrackList& tracks, HANDLE stopEvent, HWND owner) = 0;
    virtual bool IsEncoding() = 0;
    virtual boost::signals2::connection ConnectProgress(const ProgressSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectTime(const TimeSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectStarted(const StartedSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectFinished(const FinishedSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectTrackStarted(
        const TrackStartedSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectLog(const LogSignal::slot_type& slot) = 0;
    virtual boost::signals2::connection ConnectTrackFinished(
        const TrackFinishedSignal::slot_type& slot) = 0;
    virtual ~IZoEncodingMgr() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoEncodingMgrEmpty : public IZoEncodingMgr {
public:
    void EncodeTracks(const ZoEncodingTrackList&, HANDLE, HWND) override {}
    bool IsEncoding() override { return false; }
    boost::signals2::connection ConnectProgress(const ProgressSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectTime(const TimeSignal::slot_type&) override { return {}; }
    boost::signals2::connection ConnectStarted(const StartedSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectFinished(const FinishedSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectTrackStarted(const TrackStartedSignal::slot_type&) override {
        return {};
    }
    boost::signals2::connection ConnectLog(const LogSignal::slot_type&) override { return {}; }
    boost::signals2::connection ConnectTrackFinished(
        const TrackFinishedSignal::slot_type&) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoEncodingMgr> {
    static constexpr const char* kName = "ZoEncodingMgr";
    using Empty = ZoEncodingMgrEmpty;
};
