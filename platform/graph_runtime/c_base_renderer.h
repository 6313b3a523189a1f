#pragma once
// The base of the renderers: one input pin, and the timing every renderer shares. Paused, the
// first sample is held (the state is intermediate until it arrives); running, each sample waits
// until its start on the graph's clock (without a clock: at once) and then goes to the derived
// class; the end of the stream is signalled (EC_COMPLETE) when the clock reaches the end of the
// last sample. Flushes and stops end every wait. Seeking passes through to the pin upstream.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_input_pin.h"
#include "platform/graph/c_pos_pass_thru.h"

class CBaseRenderer;

class CRendererInputPin : public CBaseInputPin {
public:
    CRendererInputPin(CBaseRenderer* renderer, CCritSec* lock, HRESULT* result,
                      const wchar_t* name);

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    // For CBaseRenderer: the base class's checks of a sample.
    HRESULT CheckSample(IMediaSample* sample) { return CBaseInputPin::Receive(sample); }

private:
    CBaseRenderer* renderer_;
};

class CBaseRenderer : public CBaseFilter, public IRenderedSamples {
public:
    CBaseRenderer(const wchar_t* name, IUnknown* outer, REFCLSID clsid);
    ~CBaseRenderer() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    // Paused without a first sample (and without the end of the stream): waits up to msTimeout for
    // one, then VFW_S_STATE_INTERMEDIATE.
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;

    HRESULT Record(BOOL on) override;
    HRESULT Read(long first, long max, RenderedSample* samples, long* count) override;
    HRESULT WaitingFor(REFERENCE_TIME* time) override;

    CRendererInputPin* InputPin() { return pin_.get(); }

    // What the derived renderer decides.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    virtual HRESULT BreakConnect() { return S_OK; }
    // Streaming thread, when the sample is due. May block until interrupted (OnInterrupt).
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
    // Streaming thread: the sample a pause holds, before it is due.
    virtual void OnReceiveFirstSample(IMediaSample*) {}
    // How long before its start a sample is due (an output that buffers ahead).
    virtual REFERENCE_TIME RenderAhead() { return 0; }
    // Streaming thread, after DoRenderSample: the stream time the sample was (or will be) seen or
    // heard at, given the stream time it was rendered at (-1 without a clock).
    virtual REFERENCE_TIME PresentedAt(REFERENCE_TIME rendered) { return rendered; }
    // A sample found later than this when due is dropped to catch up (0: none is), though never
    // all of them: one is rendered at least every second of stream time. Right after a segment's
    // start none is, until one after its first was in time or a second went by: the pipeline
    // upstream comes on only once the first sample, held while paused, is rendered.
    virtual REFERENCE_TIME LateLimit() { return 0; }
    // Streaming thread, before the first sample of a segment (streaming started, or a flush came)
    // is rendered or dropped: what the renderer keeps of the stream so far starts again. Decided
    // under the renderer's waits, so a sample that left them before the flush never counts.
    virtual void OnSegmentStart() {}
    // Hooks of the state and the stream, called without the renderer's waits held. OnInterrupt
    // ends a blocking DoRenderSample (a flush or a stop began); OnResume allows it again.
    virtual void OnStartStreaming() {}
    virtual void OnRunning(bool running) { (void)running; }
    virtual void OnInterrupt() {}
    virtual void OnResume() {}
    virtual void OnFlush() {}

    // The pin's streaming calls.
    HRESULT Receive(IMediaSample* sample);
    HRESULT EndOfStream();
    HRESULT BeginFlush();
    HRESULT EndFlush();

protected:
    // The graph's clock time; false without a clock.
    bool ClockTime(REFERENCE_TIME* now);
    // The stream time (-1 without a clock or while stopped).
    REFERENCE_TIME StreamTimeNow();
    REFERENCE_TIME StreamStart() const { return streamStart_; }

    CCritSec m_csFilter;

private:
    // Waits until the stream time reaches time while running; false when a flush or a stop ended
    // the wait. Holds lock while not waiting.
    bool WaitUntilDue(std::unique_lock<std::mutex>& lock, bool hasTime, REFERENCE_TIME time);
    void Wake();
    void Log(const RenderedSample& entry);

    std::unique_ptr<CRendererInputPin> pin_;
    CPosPassThru* position_ = nullptr;  // owned, aggregated

    // The clock for the streaming thread, apart from the state lock's copy.
    std::mutex clockMutex_;
    ComPtr<IReferenceClock> clock_;  // guarded by clockMutex_

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;       // guarded by mutex_; paused with a first sample or an end of stream
    bool ended_ = false;       // guarded by mutex_; the end of the stream arrived
    bool flushing_ = false;    // guarded by mutex_
    bool signalled_ = false;   // guarded by mutex_; EC_COMPLETE sent for the end of the stream
    bool newSegment_ = false;  // guarded by mutex_; no sample of the segment was due yet
    bool waiting_ = false;     // guarded by mutex_; running, waiting on the clock for waitingFor_
    REFERENCE_TIME waitingFor_ = 0;    // guarded by mutex_; a clock time
    REFERENCE_TIME lastStop_ = 0;      // guarded by mutex_; the end of the last sample received
    bool lastStopKnown_ = false;       // guarded by mutex_
    REFERENCE_TIME lastRendered_ = 0;  // streaming thread; the start of the last sample rendered
    bool renderedAny_ = false;         // streaming thread; in this segment
    REFERENCE_TIME segmentFirst_ = 0;  // streaming thread; the start of its first sample rendered
    bool keptTime_ = false;  // streaming thread; a sample after the first was rendered in time
    std::atomic<REFERENCE_TIME> streamStart_{0};  // reference time of stream time 0 (Run)

    std::mutex logMutex_;
    bool logging_ = false;             // guarded by logMutex_
    std::vector<RenderedSample> log_;  // guarded by logMutex_
};
