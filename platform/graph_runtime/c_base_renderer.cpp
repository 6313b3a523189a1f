/*
 * Holds each sample from one input pin until the graph's clock reaches its time, then hands it to
 * the derived class's DoRenderSample. The pin passes samples, end of stream and flushes on to the
 * renderer, whose Receive and EndOfStream block the streaming thread in WaitUntilDue. Stop, Pause,
 * Run and the flush calls change the state that thread looks at and notify changed_ to wake it.
 * The flags for cueing, flushing and ending are guarded by mutex_, while the derived class's hooks
 * are called without it.
 */
#include "platform/graph_runtime/c_base_renderer.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// A clock that is not real time (a test's, moved by hand) is read again at least this often.
constexpr REFERENCE_TIME kLongestWait = 10 * MILLISECONDS;
// A renderer that drops late samples still renders one at least this often (in stream time), so
// that a picture too slow to keep up shows at all.
constexpr REFERENCE_TIME kLongestSkip = UNITS;

}  // namespace

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, CCritSec* lock, HRESULT* result,
                                     const wchar_t* name)
    : CBaseInputPin(L"renderer input", renderer, lock, result, name), renderer_(renderer) {}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* mt) {
    return renderer_->CheckMediaType(mt);
}

HRESULT CRendererInputPin::SetMediaType(const CMediaType* mt) {
    HRESULT hr = CBaseInputPin::SetMediaType(mt);
    return FAILED(hr) ? hr : renderer_->SetMediaType(mt);
}

HRESULT CRendererInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = renderer_->CompleteConnect(receivePin);
    return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CRendererInputPin::BreakConnect() {
    renderer_->BreakConnect();
    return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::Receive(IMediaSample* sample) { return renderer_->Receive(sample); }

HRESULT CRendererInputPin::EndOfStream() {
    if (!IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    return renderer_->EndOfStream();
}

HRESULT CRendererInputPin::BeginFlush() {
    HRESULT hr = CBaseInputPin::BeginFlush();
    return FAILED(hr) ? hr : renderer_->BeginFlush();
}

HRESULT CRendererInputPin::EndFlush() {
    // The reverse of BeginFlush: the renderer leaves its flush before the base pin does.
    HRESULT hr = renderer_->EndFlush();
    return FAILED(hr) ? hr : CBaseInputPin::EndFlush();
}

CBaseRenderer::CBaseRenderer(const wchar_t* name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {
    HRESULT hr = S_OK;
    pin_ = std::make_unique<CRendererInputPin>(this, &m_csFilter, &hr, L"Input");
    position_ = new CPosPassThru(L"renderer position", GetOwner(), &hr, pin_.get());
}

CBaseRenderer::~CBaseRenderer() {
    // The position object was given a pointer to the pin, so it goes first.
    delete position_;
    pin_.reset();
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
        return position_->NonDelegatingQueryInterface(iid, out);
    }
    if (iid == IID_IRenderedSamples) {
        return GetInterface(static_cast<IRenderedSamples*>(this), out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? pin_.get() : nullptr; }

void CBaseRenderer::Wake() {
    // The state is changed before this lock is taken. A thread that still saw the old state under
    // mutex_ is therefore already waiting when the notification comes, and cannot miss it.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

HRESULT CBaseRenderer::Stop() {
    CAutoLock lock(&m_csFilter);
    bool wasActive = m_State != State_Stopped;
    // Comes first and without mutex_, so that a DoRenderSample blocked in its output can return.
    OnInterrupt();
    HRESULT hr = CBaseFilter::Stop();
    {
        std::lock_guard guard(mutex_);
        ready_ = false;
        ended_ = false;
        signalled_ = false;
        lastStopKnown_ = false;
        changed_.notify_all();
    }
    if (wasActive) {
        OnRunning(false);
        OnFlush();
    }
    return hr;
}

HRESULT CBaseRenderer::Pause() {
    CAutoLock lock(&m_csFilter);
    FILTER_STATE old = m_State;
    if (old == State_Stopped) {
        {
            std::lock_guard guard(mutex_);
            // Without a connection there is nothing to wait for.
            ready_ = !pin_->IsConnected();
            ended_ = false;
            signalled_ = false;
            // The next sample to come due starts a segment, which resets the late-sample
            // bookkeeping in Receive.
            newSegment_ = true;
            lastStopKnown_ = false;
        }
        // Undoes the OnInterrupt of an earlier Stop before streaming starts again.
        OnResume();
        OnStartStreaming();
    }
    HRESULT hr = CBaseFilter::Pause();
    if (old == State_Running) {
        OnRunning(false);
    }
    Wake();
    return hr;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME start) {
    CAutoLock lock(&m_csFilter);
    // Set before the state turns to running, so that a thread that sees State_Running does not
    // reckon with the previous start.
    streamStart_ = start;
    HRESULT hr = CBaseFilter::Run(start);
    if (SUCCEEDED(hr)) {
        OnRunning(true);
    }
    Wake();
    return hr;
}

HRESULT CBaseRenderer::GetState(DWORD msTimeout, FILTER_STATE* state) {
    if (!state) {
        return E_POINTER;
    }
    *state = m_State;
    if (*state != State_Paused) {
        return S_OK;
    }
    std::unique_lock lock(mutex_);
    // The end of the stream settles a pause too: a stream without samples would otherwise never
    // finish cueing.
    auto settled = [&] { return ready_ || ended_ || m_State != State_Paused; };
    if (msTimeout == INFINITE) {
        changed_.wait(lock, settled);
    } else {
        changed_.wait_for(lock, std::chrono::milliseconds(msTimeout), settled);
    }
    return settled() ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

HRESULT CBaseRenderer::SetSyncSource(IReferenceClock* clock) {
    HRESULT hr = CBaseFilter::SetSyncSource(clock);
    std::lock_guard lock(clockMutex_);
    clock_ = ComPtr<IReferenceClock>(clock);
    return hr;
}

// The clock is called outside clockMutex_; the reference taken here keeps it alive if
// SetSyncSource replaces it meanwhile.
bool CBaseRenderer::ClockTime(REFERENCE_TIME* now) {
    ComPtr<IReferenceClock> clock;
    {
        std::lock_guard lock(clockMutex_);
        clock = clock_;
    }
    return clock && SUCCEEDED(clock->GetTime(now));
}

// Stream time is clock time less the start given to Run. A negative result means stopped, no
// clock, or a start still ahead.
REFERENCE_TIME CBaseRenderer::StreamTimeNow() {
    REFERENCE_TIME now = 0;
    if (m_State == State_Stopped || !ClockTime(&now)) {
        return -1;
    }
    return now - streamStart_;
}

// Called with mutex_ held, which the waits release. True when the stream time has come, false when
// a flush or a stop ended the wait. Without a time or a clock a sample is due as soon as the graph
// runs.
bool CBaseRenderer::WaitUntilDue(std::unique_lock<std::mutex>& lock, bool hasTime,
                                 REFERENCE_TIME time) {
    for (;;) {
        if (flushing_ || m_State == State_Stopped) {
            return false;
        }
        if (m_State == State_Running) {
            REFERENCE_TIME now = 0;
            if (!hasTime || !ClockTime(&now)) {
                return true;
            }
            REFERENCE_TIME left = streamStart_ + time - now;
            if (left <= 0) {
                return true;
            }
            waiting_ = true;
            waitingFor_ = streamStart_ + time;
            // Reference time counts 100 ns units, so a tenth of it is microseconds: 5,000 units
            // left wait 500. The loop then reads state and clock again, whatever ended the wait.
            changed_.wait_for(lock, std::chrono::microseconds(std::min(left, kLongestWait) / 10));
            waiting_ = false;
        } else {
            // Paused: no timeout, so every change of state or flush has to notify changed_.
            changed_.wait(lock);
        }
    }
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample) {
    HRESULT hr = pin_->CheckSample(sample);
    if (hr != S_OK) {
        return hr;
    }
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    HRESULT timed = sample->GetTime(&start, &stop);
    bool hasTime = SUCCEEDED(timed);
    // A success other than S_OK means a start without a stop; the sample then counts as ending
    // where it starts.
    if (timed != S_OK) {
        stop = start;
    }
    bool segmentStart = false;
    {
        std::unique_lock lock(mutex_);
        if (flushing_ || m_State == State_Stopped) {
            return S_FALSE;
        }
        if (ended_) {
            // Nothing is taken after the end of the stream until a flush.
            return S_FALSE;
        }
        if (hasTime) {
            // Keeps the latest stop, for EndOfStream to wait for: stops of 900 and then 700 leave
            // 900.
            lastStop_ = lastStopKnown_ ? std::max(lastStop_, stop) : stop;
            lastStopKnown_ = true;
        }
        if (m_State == State_Paused && !ready_) {
            // Cued only once the sample is shown, so that the paused state reached means a picture.
            lock.unlock();
            OnReceiveFirstSample(sample);
            lock.lock();
            // The lock was released for the hook, so a flush or a stop may have come in between.
            if (flushing_ || m_State == State_Stopped) {
                return S_FALSE;
            }
            ready_ = true;
            changed_.notify_all();
        }
        // The lead brings the moment forward: a start of 1,000,000 with 200,000 to render ahead is
        // due at 800,000. While paused, the cued sample is held here until Run.
        if (!WaitUntilDue(lock, hasTime, start - RenderAhead())) {
            return S_FALSE;
        }
        // Taken here, not once the lock is left: a sample that was due before a flush and is
        // rendered after it belongs to the segment the flush ended.
        segmentStart = std::exchange(newSegment_, false);
    }
    REFERENCE_TIME presented = StreamTimeNow();
    REFERENCE_TIME limit = LateLimit();
    if (segmentStart) {
        renderedAny_ = false;
        keptTime_ = false;
        OnSegmentStart();
    }
    const bool late = limit > 0 && hasTime && presented >= 0 && presented - start > limit;
    // Right after a start the decoders come on behind the first sample the pause held: what they
    // bring late then is shown, until the renderer kept time once or a second of it went by.
    const bool catchingUp = keptTime_ || start - segmentFirst_ >= kLongestSkip;
    // A late sample is dropped only within a second of the last one rendered: after one at
    // 30,000,000, late ones are dropped up to 39,999,999. Dropping leaves lastRendered_ alone, so
    // the second does run out. A segment's first sample is always rendered, which is why the old
    // segmentFirst_ does no harm here.
    if (late && renderedAny_ && catchingUp && start - lastRendered_ < kLongestSkip) {
        return S_OK;
    }
    // The first sample never counts as keeping time, since the pause may have held it ready.
    if (!renderedAny_) {
        segmentFirst_ = start;
    } else if (!late) {
        keptTime_ = true;
    }
    lastRendered_ = start;
    renderedAny_ = true;
    hr = DoRenderSample(sample);
    if (SUCCEEDED(hr)) {
        // PresentedAt is asked after rendering, because a renderer may learn the time only then,
        // as the audio renderer does.
        Log({start, stop, PresentedAt(presented)});
    }
    return hr;
}

HRESULT CBaseRenderer::EndOfStream() {
    {
        std::unique_lock lock(mutex_);
        if (flushing_ || m_State == State_Stopped || ended_) {
            return S_OK;
        }
        ended_ = true;
        ready_ = true;
        changed_.notify_all();
        // Completion waits for the last sample's stop, and while paused for Run. A flush or a stop
        // meanwhile means that no EC_COMPLETE is sent.
        if (!WaitUntilDue(lock, lastStopKnown_, lastStop_)) {
            return S_OK;
        }
        signalled_ = true;
    }
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

HRESULT CBaseRenderer::BeginFlush() {
    OnInterrupt();
    {
        std::lock_guard lock(mutex_);
        flushing_ = true;
        newSegment_ = true;
        ended_ = false;
        signalled_ = false;
        ready_ = false;
        lastStopKnown_ = false;
        changed_.notify_all();
    }
    OnFlush();
    return S_OK;
}

HRESULT CBaseRenderer::EndFlush() {
    {
        std::lock_guard lock(mutex_);
        flushing_ = false;
        // A paused renderer must cue again: GetState stays intermediate until a new sample or the
        // end of the stream.
        ready_ = false;
        changed_.notify_all();
    }
    OnResume();
    return S_OK;
}

HRESULT CBaseRenderer::Record(BOOL on) {
    std::lock_guard lock(logMutex_);
    logging_ = on != FALSE;
    // Starting clears the old entries; stopping keeps them for Read.
    if (logging_) {
        log_.clear();
    }
    return S_OK;
}

HRESULT CBaseRenderer::Read(long first, long max, RenderedSample* samples, long* count) {
    if (!count || (max > 0 && !samples)) {
        return E_POINTER;
    }
    std::lock_guard lock(logMutex_);
    *count = 0;
    if (first < 0) {
        return E_INVALIDARG;
    }
    // With 5 entries, a first of 3 and a max of 10 copy two. A first past the end gives S_OK and a
    // count of 0.
    for (long i = first; i < static_cast<long>(log_.size()) && *count < max; ++i) {
        samples[(*count)++] = log_[static_cast<std::size_t>(i)];
    }
    return S_OK;
}

// Answers in clock time, not stream time. The largest value means that completion was reached;
// S_FALSE leaves the time unset.
HRESULT CBaseRenderer::WaitingFor(REFERENCE_TIME* time) {
    if (!time) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    if (waiting_) {
        *time = waitingFor_;
        return S_OK;
    }
    if (signalled_) {
        *time = std::numeric_limits<REFERENCE_TIME>::max();
        return S_OK;
    }
    return S_FALSE;
}

void CBaseRenderer::Log(const RenderedSample& entry) {
    std::lock_guard lock(logMutex_);
    if (logging_) {
        log_.push_back(entry);
    }
}
