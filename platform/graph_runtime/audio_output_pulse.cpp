// The sound server's output: a playback stream of the PulseAudio client library, driven from its
// own threaded main loop. The server paces the writes (a write waits while its buffer is full), so
// the renderer hands each sample over as early as it is taken; the renderer's clock follows what
// the server reports as heard. The stream starts corked and plays while the graph runs.
// A server that fails, or stops answering while the stream plays, is given up for good: the output
// then behaves as the silent one (takes every byte, tells no latency, asks the clock to pace it).

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/graph_runtime/audio_output.h"

namespace {

// Samples go to the server as early as it takes them.
constexpr REFERENCE_TIME kLead = 3600 * UNITS;
// The latency asked of the server (a sink may keep more).
constexpr pa_usec_t kTargetLatencyUs = 150000;
// How long the server may take to answer the open or a request: a local server answers within
// milliseconds, and one that accepts the connection and never answers must not hold Play, the
// streaming thread or a Stop.
constexpr pa_usec_t kAnswerTimeoutUs = 1000000;
// A playing stream whose server asks for nothing this long is asked whether the server is still
// there: a sink waking from idle may take seconds before its first request, a stopped server never
// answers.
constexpr pa_usec_t kQuietBeforeAskingUs = 250000;
// The most silence handed to the server at once: a long stretch goes in pieces of this.
constexpr std::size_t kSilencePiece = 16384;

bool SampleSpecOf(const WAVEFORMATEX& format, pa_sample_spec* spec) {
    bool integer = format.wFormatTag == WAVE_FORMAT_PCM;
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        integer = extensible.SubFormat == KSDATAFORMAT_SUBTYPE_PCM;
    }
    if (!integer || format.nChannels == 0 || format.nChannels > PA_CHANNELS_MAX ||
        format.nSamplesPerSec == 0) {
        return false;
    }
    switch (format.wBitsPerSample) {
    case 8: spec->format = PA_SAMPLE_U8; break;
    case 16: spec->format = PA_SAMPLE_S16LE; break;
    case 24: spec->format = PA_SAMPLE_S24LE; break;
    case 32: spec->format = PA_SAMPLE_S32LE; break;
    default: return false;
    }
    spec->channels = static_cast<uint8_t>(format.nChannels);
    spec->rate = format.nSamplesPerSec;
    return pa_sample_spec_valid(spec) != 0;
}

// What every callback of the client library does here: wakes the thread waiting on the main loop
// (the loop is the callback's user data).
template <class... Args>
void WakeWaiter(Args..., void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// Main loop locked: waits for a callback or the deadline; false once the deadline has passed.
bool WaitBefore(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t deadline) {
    if (pa_rtclock_now() >= deadline) {
        return false;
    }
    pa_time_event* timer = pa_context_rttime_new(
        context, deadline, &WakeWaiter<pa_mainloop_api*, pa_time_event*, const struct timeval*>,
        loop);
    pa_threaded_mainloop_wait(loop);
    if (timer) {
        pa_threaded_mainloop_get_api(loop)->time_free(timer);
    }
    return true;
}

class PulseAudioOutput final : public AudioOutput {
public:
    ~PulseAudioOutput() override;

    // False when no server answers or the stream cannot be made; the object is then unusable.
    bool Open(const pa_sample_spec& spec);

    bool Write(const BYTE* data, std::size_t size) override { return Send(data, size); }
    bool WriteSilence(std::size_t size) override { return Send(nullptr, size); }
    void Interrupt() override;
    void Resume() override;
    void SetPlaying(bool playing) override;
    void Flush() override;
    bool Latency(REFERENCE_TIME* latency) override;
    void SetVolume(long volume) override;
    REFERENCE_TIME Lead() const override { return lost_ ? silent_->Lead() : kLead; }

private:
    // What Write and WriteSilence do: data, or silence when it is null.
    bool Send(const BYTE* data, std::size_t size);
    // Main loop locked: waits until the operation ran.
    void Finish(pa_operation* operation);
    // Main loop locked: true once the server failed or stopped answering; it is then given up.
    bool Lost();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;  // the main loop's lock guards the stream and the context
    std::atomic<bool> interrupted_{false};
    bool playing_ = false;  // guarded by the main loop's lock; the stream is uncorked
    bool mute_ = false;     // guarded by the main loop's lock; the server did not answer in time
    std::atomic<bool> lost_{false};  // set under the main loop's lock, never cleared
    const std::unique_ptr<AudioOutput> silent_ = MakeNullAudioOutput();
    uint8_t channels_ = 0;
    std::vector<BYTE> silence_;  // whole frames of silence in the stream's format
};

PulseAudioOutput::~PulseAudioOutput() {
    if (!loop_) {
        return;
    }
    pa_threaded_mainloop_stop(loop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
}

bool PulseAudioOutput::Open(const pa_sample_spec& spec) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Reelsmith");
    if (!context_) {
        return false;
    }
    pa_context_set_state_callback(context_, &WakeWaiter<pa_context*>, loop_);
    // No server started on our behalf: without one, the silent output takes over at once.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    const pa_usec_t deadline = pa_rtclock_now() + kAnswerTimeoutUs;
    bool ready = false;
    for (;;) {
        pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            ready = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state) || !WaitBefore(loop_, context_, deadline)) {
            break;
        }
    }
    if (ready) {
        pa_channel_map map;
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
        stream_ = pa_stream_new(context_, "Preview", &spec, &map);
    }
    if (stream_) {
        pa_stream_set_state_callback(stream_, &WakeWaiter<pa_stream*>, loop_);
        pa_stream_set_write_callback(stream_, &WakeWaiter<pa_stream*, std::size_t>, loop_);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &spec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
            PA_STREAM_ADJUST_LATENCY);
        ready = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0;
        while (ready) {
            pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) {
                break;
            }
            if (!PA_STREAM_IS_GOOD(state) || !WaitBefore(loop_, context_, deadline)) {
                ready = false;
                break;
            }
        }
    } else {
        ready = false;
    }
    channels_ = spec.channels;
    const std::size_t frame = pa_frame_size(&spec);
    // Unsigned 8-bit samples are silent at their middle value.
    silence_.assign(kSilencePiece / frame * frame, spec.format == PA_SAMPLE_U8 ? 0x80 : 0);
    pa_threaded_mainloop_unlock(loop_);
    return ready;
}

bool PulseAudioOutput::Lost() {
    if (!lost_ && (mute_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                   !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))) {
        lost_ = true;
    }
    return lost_;
}

void PulseAudioOutput::Finish(pa_operation* operation) {
    if (!operation) {
        return;
    }
    const pa_usec_t deadline = pa_rtclock_now() + kAnswerTimeoutUs;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !Lost()) {
        if (!WaitBefore(loop_, context_, deadline)) {
            // The server stopped answering: later requests are not sent.
            pa_operation_cancel(operation);
            mute_ = true;
            Lost();
            break;
        }
    }
    pa_operation_unref(operation);
}

bool PulseAudioOutput::Send(const BYTE* data, std::size_t size) {
    pa_threaded_mainloop_lock(loop_);
    bool ok = true;
    // Corked, the server asks for nothing and the write waits for Play or an interrupt.
    pa_usec_t deadline = 0;
    while (size > 0) {
        if (interrupted_) {
            ok = false;
            break;
        }
        if (Lost()) {
            break;
        }
        std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == 0 || writable == static_cast<std::size_t>(-1)) {
            if (!playing_) {
                deadline = 0;
                pa_threaded_mainloop_wait(loop_);
            } else if (deadline == 0) {
                deadline = pa_rtclock_now() + kQuietBeforeAskingUs;
            } else if (!WaitBefore(loop_, context_, deadline)) {
                // Unanswered, the output is given up; answered, the wait goes on.
                Finish(pa_stream_update_timing_info(stream_, &WakeWaiter<pa_stream*, int>, loop_));
                deadline = 0;
            }
            continue;
        }
        deadline = 0;
        std::size_t chunk = std::min(writable, size);
        if (!data) {
            chunk = std::min(chunk, silence_.size());
        }
        if (pa_stream_write(stream_, data ? data : silence_.data(), chunk, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            mute_ = true;
            continue;
        }
        if (data) {
            data += chunk;
        }
        size -= chunk;
    }
    pa_threaded_mainloop_unlock(loop_);
    return ok;
}

void PulseAudioOutput::Interrupt() {
    interrupted_ = true;
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_signal(loop_, 0);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseAudioOutput::Resume() { interrupted_ = false; }

void PulseAudioOutput::SetPlaying(bool playing) {
    pa_threaded_mainloop_lock(loop_);
    playing_ = playing;
    // A write waiting for the server to ask for more starts its deadline now.
    pa_threaded_mainloop_signal(loop_, 0);
    if (!Lost()) {
        Finish(pa_stream_cork(stream_, playing ? 0 : 1, &WakeWaiter<pa_stream*, int>, loop_));
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseAudioOutput::Flush() {
    pa_threaded_mainloop_lock(loop_);
    if (!Lost()) {
        Finish(pa_stream_flush(stream_, &WakeWaiter<pa_stream*, int>, loop_));
    }
    pa_threaded_mainloop_unlock(loop_);
}

bool PulseAudioOutput::Latency(REFERENCE_TIME* latency) {
    pa_threaded_mainloop_lock(loop_);
    pa_usec_t usec = 0;
    int negative = 0;
    bool known = !Lost() && pa_stream_get_latency(stream_, &usec, &negative) == 0;
    pa_threaded_mainloop_unlock(loop_);
    if (known) {
        *latency = negative ? 0 : static_cast<REFERENCE_TIME>(usec) * 10;
    }
    return known;
}

void PulseAudioOutput::SetVolume(long volume) {
    pa_threaded_mainloop_lock(loop_);
    if (!Lost()) {
        pa_cvolume levels;
        pa_volume_t level = volume <= -10000 ? PA_VOLUME_MUTED
                                             : pa_sw_volume_from_dB(volume / 100.0);
        pa_cvolume_set(&levels, channels_, level);
        pa_operation* operation = pa_context_set_sink_input_volume(
            context_, pa_stream_get_index(stream_), &levels, nullptr, nullptr);
        if (operation) {
            pa_operation_unref(operation);
        }
    }
    pa_threaded_mainloop_unlock(loop_);
}

}  // namespace

std::unique_ptr<AudioOutput> OpenPulseAudioOutput(const WAVEFORMATEX& format) {
    pa_sample_spec spec{};
    if (!SampleSpecOf(format, &spec)) {
        return nullptr;
    }
    auto output = std::make_unique<PulseAudioOutput>();
    if (!output->Open(spec)) {
        return nullptr;
    }
    return output;
}
