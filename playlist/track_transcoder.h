#pragma once
// What the encoding queue needs of a transcoder for one track, so that the queue's worker does not
// depend on how the engine converts. The engine's transcoder is adapted to it; the calls follow its
// order: OpenInput, OpenOutput, Step until false, Finish.

#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"

#include <functional>
#include <memory>
#include <string>

class ITrackTranscoder {
public:
    // Each answers false at once once an error is kept; the first error stays.
    virtual bool OpenInput(const std::wstring& source) = 0;
    virtual bool OpenOutput(const std::wstring& path, const FfStreamVideo& video,
                            const FfStreamAudio& audio, const std::string& muxer) = 0;
    // True: call again. False: the input is finished, or a failure (negative error code).
    virtual bool Step() = 0;
    // Long work within a step ends early once stopping answers true (asked on the stepping
    // thread); the caller then ends the run.
    virtual void StopWhen(std::function<bool()> stopping) = 0;
    // Flushes, writes the trailer and closes the files; a second call does nothing.
    virtual void Finish() = 0;
    virtual int GetErrorCode() const = 0;
    // UTF-8; empty without an error.
    virtual std::string GetErrorText() const = 0;
    virtual double GetProgressSeconds() const = 0;
    virtual ~ITrackTranscoder() = default;
};

// Called on the worker thread, once per track.
using TrackTranscoderFactory = std::function<std::unique_ptr<ITrackTranscoder>()>;

// The engine's transcoder for one track.
std::unique_ptr<ITrackTranscoder> MakeEngineTrackTranscoder();
