#pragma once
// The audio renderer (CLSID_DSoundRender): plays integer PCM through the sound server, or through
// the silent output paced by the clock when there is none. It is the graph's reference clock:
// steady time, slewed towards what the sound server reports as heard. A stretch of stream time
// without sound (a hole in the times, sound that starts late) is played as silence, so that the
// clock goes on in real time through it.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/graph_runtime/audio_output.h"
#include "platform/graph_runtime/c_base_renderer.h"

class CAudioRenderer final : public CBaseRenderer, public IBasicAudio, public IReferenceClock {
public:
    CAudioRenderer(const wchar_t* name, IUnknown* outer);
    ~CAudioRenderer() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // PCM of 8, 16, 24 or 32 bits, as WAVE_FORMAT_PCM or an extensible format with the PCM
    // subformat, 1 to 8 channels.
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    REFERENCE_TIME RenderAhead() override;
    // When the output plays it: told by the sound server, or, for the silent output, at its time
    // (at once when it came late).
    REFERENCE_TIME PresentedAt(REFERENCE_TIME rendered) override { return heardAt_; }
    void OnStartStreaming() override;
    void OnSegmentStart() override;
    void OnRunning(bool running) override;
    void OnInterrupt() override;
    void OnResume() override;
    void OnFlush() override;

    // -10000 to 0; E_INVALIDARG outside. Kept when no output is open yet.
    HRESULT put_Volume(long volume) override;
    HRESULT get_Volume(long* volume) override;
    HRESULT put_Balance(long balance) override;
    HRESULT get_Balance(long* balance) override;

    // Any thread; never goes back.
    HRESULT GetTime(REFERENCE_TIME* time) override;

private:
    // Streaming thread: moves the clock a little towards the stream time being heard, given the
    // output's latency until writtenUpTo is heard.
    void FollowOutput(REFERENCE_TIME writtenUpTo, REFERENCE_TIME latency);
    // Streaming thread: a sample of another format opens an output for it.
    void ChangeFormat(IMediaSample* sample);
    // Streaming thread: writes silence from where the sound written ends up to start, when that is
    // later; false when the output was interrupted.
    bool WriteSilenceUntil(AudioOutput& output, const WAVEFORMATEX& wave, REFERENCE_TIME start);
    std::shared_ptr<AudioOutput> Output();

    // Made when streaming starts, or by the streaming thread for a new format; a user holds its
    // own reference, so a Write in progress keeps the output it writes to.
    std::mutex outputMutex_;
    std::shared_ptr<AudioOutput> output_;  // guarded by outputMutex_
    bool formatChanged_ = true;            // guarded by the state lock
    // Guarded by the state lock; extensible or not. Aligned: the packed struct's GUID is read.
    alignas(8) WAVEFORMATEXTENSIBLE format_{};
    std::atomic<long> volume_{0};
    REFERENCE_TIME heardAt_ = -1;  // streaming thread: the stream time the last sample plays at
    // Streaming thread: the stream time the sound written so far ends at, counted in its bytes;
    // back to where the segment's first sample finds the stream (its start, or later when the
    // graph ran before the sound came) with each segment.
    REFERENCE_TIME writtenEnd_ = 0;
    std::atomic<REFERENCE_TIME> offset_{0};  // added to steady time
    std::atomic<REFERENCE_TIME> lastTime_{0};
};
