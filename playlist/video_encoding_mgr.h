#pragma once

#include "app/i_zo_query_interface.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/track_transcoder.h"

#include <memory>

// The encoding queue. Each track's output name comes from the output-naming component, its folder
// and if-exists action from the destination component and its extension from the current preset;
// the track converts into a temporary file beside the target, which replaces the target only when
// the whole source was converted.
class VideoEncodingMgr final : public IZoEncodingMgr {
public:
    explicit VideoEncodingMgr(IZoQueryInterface* registry);
    ~VideoEncodingMgr() override;

    void EncodeTracks(const ZoEncodingTrackList& tracks, HANDLE stopEvent, HWND owner) override;
    bool IsEncoding() override;
    boost::signals2::connection ConnectProgress(const ProgressSignal::slot_type& slot) override;
    boost::signals2::connection ConnectTime(const TimeSignal::slot_type& slot) override;
    boost::signals2::connection ConnectStarted(const StartedSignal::slot_type& slot) override;
    boost::signals2::connection ConnectFinished(const FinishedSignal::slot_type& slot) override;
    boost::signals2::connection ConnectTrackStarted(
        const TrackStartedSignal::slot_type& slot) override;
    boost::signals2::connection ConnectLog(const LogSignal::slot_type& slot) override;
    boost::signals2::connection ConnectTrackFinished(
        const TrackFinishedSignal::slot_type& slot) override;

    // Replaces the engine's transcoder; set it before a run, not during one.
    void SetTranscoderFactory(TrackTranscoderFactory factory);

private:
    class Impl;
    friend class Impl;

    ProgressSignal progress_;
    TimeSignal time_;
    StartedSignal started_;
    FinishedSignal finished_;
    TrackStartedSignal trackStarted_;
    LogSignal log_;
    TrackFinishedSignal trackFinished_;
    std::unique_ptr<Impl> impl_;
};
