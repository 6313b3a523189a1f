#pragma once
// The probe of one media file: its container record and one record per stream, as FFmpeg reports
// them. Made by its user, probed once on the caller's thread (several probes may run at once on
// different threads) and dropped.

#include "engine/ff_file.h"
#include "engine/ff_libav.h"
#include "engine/ff_stream.h"
#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FfInfo {
public:
    // A stream whose decoder could not be opened is recorded as FfStreamUnknown.
    static constexpr std::uint32_t RequireDecoder = 1;

    explicit FfInfo(std::uint32_t flags = 0);

    // Probes a local file opened read-only. False when the file cannot be opened (FFmpeg is not
    // touched then) or the probe fails.
    bool Open(const std::wstring& path);
    // Probes the input behind the caller's I/O context, which stays the caller's. False when no
    // context is given, FFmpeg is not bound, the format is not recognised or not readable, or
    // FFmpeg's confidence in the format is 25 or less; the records may be filled even then.
    bool Read(AVIOContext* io);

    // Empty when there is no such stream.
    std::shared_ptr<FfStreamVideo> FirstVideoStream() const;
    std::shared_ptr<FfStreamAudio> FirstAudioStream() const;
    // Replaces the stream by the next one of its kind after it, or by an empty pointer.
    void NextVideoStream(std::shared_ptr<FfStreamVideo>& stream) const;
    void NextAudioStream(std::shared_ptr<FfStreamAudio>& stream) const;

    // The container's duration, else the first known audio then video stream duration; 0 when
    // none is known.
    double GetDurationSeconds() const;

    std::uint32_t flags;
    FfFile file;
    std::vector<std::shared_ptr<FfStream>> streams;
    // FFmpeg's confidence in the detected format (0 to 100) from the last probe.
    int probe_score = 0;

    // Asked on the probing thread while the probe reads; true makes it give up, and Open or Read
    // answers false. Lets a caller that is being cancelled leave a slow probe early.
    std::function<bool()> interrupt;

private:
    std::shared_ptr<FfStream> NextOfType(const FfStream* after, FfStreamType type) const;
};
