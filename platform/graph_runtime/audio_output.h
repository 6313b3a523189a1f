#pragma once
// Where the audio renderer's samples go: the sound server, or a silent output when there is no
// server or no device (the renderer then paces the samples by the clock alone). Chosen when the
// renderer starts streaming, so a missing sound system never fails playback.

#include <cstddef>
#include <memory>

#include "platform/graph/graph_types.h"

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Streaming thread. Blocks while the device's buffer is full; false when Interrupt ended the
    // wait, or the device failed (the bytes are then dropped).
    virtual bool Write(const BYTE* data, std::size_t size) = 0;
    // As Write, for size bytes of silence: a stretch the stream has no sound for. Writes it in
    // pieces, so that its length costs no memory.
    virtual bool WriteSilence(std::size_t size) = 0;
    // Any thread: ends a waiting Write and makes further writes fail until Resume.
    virtual void Interrupt() = 0;
    virtual void Resume() = 0;
    // Playing or held (what was written waits).
    virtual void SetPlaying(bool playing) = 0;
    // Drops what was written and not heard yet.
    virtual void Flush() = 0;
    // The time until the last byte written is heard; false when the output cannot tell.
    virtual bool Latency(REFERENCE_TIME* latency) = 0;
    // Hundredths of a decibel, -10000 (silent) to 0.
    virtual void SetVolume(long volume) = 0;
    // How long before its time a sample may be written: an output that paces its writes itself
    // takes them as early as they come.
    virtual REFERENCE_TIME Lead() const = 0;
};

// The sound server's output for the format; the silent output when that cannot be opened.
std::unique_ptr<AudioOutput> OpenAudioOutput(const WAVEFORMATEX& format);
// The sound server's output; null without a server or device, or for a format it cannot play.
std::unique_ptr<AudioOutput> OpenPulseAudioOutput(const WAVEFORMATEX& format);
std::unique_ptr<AudioOutput> MakeNullAudioOutput();
