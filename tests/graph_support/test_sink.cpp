/*
 * Samples reach the pin on the upstream's streaming thread, where Receive counts them and either
 * records them at once or queues them until the test thread calls RenderUntil. The queue, the
 * counters and the state flags are shared under the sink's mutex_, and changed_ carries news both
 * ways: room in the queue to Receive, arrivals to the waiting test. BeginFlush and Inactive empty
 * the queue and wake a Receive that waits for room. An end of stream stays pending while samples
 * are queued; whichever thread then finds the queue empty sends EC_COMPLETE, with mutex_ released
 * for the call.
 */
#include "tests/graph_support/test_sink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/graph/c_mem_allocator.h"

namespace {

constexpr BYTE kGuardByte = 0xA5;

// Fills the padding past each buffer it hands out with the guard pattern.
class GuardAllocator final : public CMemAllocator {
public:
    GuardAllocator() : CMemAllocator(L"guard allocator", nullptr) {}

    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                      DWORD flags) override {
        HRESULT hr = CMemAllocator::GetBuffer(sample, start, end, flags);
        BYTE* data = nullptr;
        if (SUCCEEDED(hr) && SUCCEEDED((*sample)->GetPointer(&data))) {
            // The pattern is written anew at each handout, so a buffer overrun in an earlier use
            // is not counted again when it comes back from the pool.
            std::memset(data + (*sample)->GetSize(), kGuardByte, kSamplePadding);
        }
        return hr;
    }
};

// A sample that will not give its pointer counts as damaged, so it shows up in the overrun count.
bool GuardIntact(IMediaSample* sample) {
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) {
        return false;
    }
    const BYTE* past = data + sample->GetSize();
    return std::all_of(past, past + kSamplePadding, [](BYTE b) { return b == kGuardByte; });
}

}  // namespace

TestSinkPin::TestSinkPin(TestSink* sink, CCritSec* lock)
    : CBaseInputPin(L"test sink pin", sink, lock, nullptr, L"In"), sink_(sink) {}

// S_FALSE refuses a type without reporting an error. A required sample rate also demands the wave
// format block, since the rate can be read nowhere else.
HRESULT TestSinkPin::CheckMediaType(const CMediaType* mt) {
    auto takes = [](const std::vector<GUID>& list, const GUID& guid) {
        return list.empty() || std::find(list.begin(), list.end(), guid) != list.end();
    };
    if (!takes(sink_->options_.majors, mt->majortype) ||
        !takes(sink_->options_.subtypes, mt->subtype)) {
        return S_FALSE;
    }
    if (sink_->options_.sampleRate != 0) {
        WAVEFORMATEX wf{};
        if (mt->formattype != FORMAT_WaveFormatEx || mt->cbFormat < sizeof wf) {
            return S_FALSE;
        }
        // Copying the structure out avoids relying on the alignment of pbFormat; the size check
        // above keeps the copy inside the block.
        std::memcpy(&wf, mt->pbFormat, sizeof wf);
        return wf.nSamplesPerSec == sink_->options_.sampleRate ? S_OK : S_FALSE;
    }
    return S_OK;
}

// The guarding allocator is made on the first request and kept in m_pAllocator, so later callers
// get the same one.
HRESULT TestSinkPin::GetAllocator(IMemAllocator** allocator) {
    if (!sink_->options_.guard) {
        return CBaseInputPin::GetAllocator(allocator);
    }
    if (!allocator) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    if (!m_pAllocator) {
        auto* made = new GuardAllocator;
        // This reference belongs to the pin itself; the AddRef further down is the caller's.
        made->NonDelegatingAddRef();
        m_pAllocator = made;
    }
    *allocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

// A sample the base class does not accept with S_OK goes back unrecorded: no counter moves and
// nothing is queued.
HRESULT TestSinkPin::Receive(IMediaSample* sample) {
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) {
        return hr;
    }
    // The padding is read while the sample is still held here, before its buffer can return to the
    // pool and be filled again.
    const bool overrun = sink_->options_.guard && !GuardIntact(sample);
    std::unique_lock lock(sink_->mutex_);
    ++sink_->received_;
    sink_->overruns_ += overrun ? 1 : 0;
    sink_->changed_.notify_all();
    if (sink_->options_.stuck && !sink_->unstuck_) {
        sink_->stuckNow_ = true;
        sink_->changed_.notify_all();
        // The predicate looks at unstuck_ alone, so the notifications from BeginFlush and Inactive
        // wake this thread and it goes back to sleep.
        sink_->changed_.wait(lock, [&] { return sink_->unstuck_; });
        sink_->stuckNow_ = false;
    }
    if (sink_->options_.hold == 0) {
        sink_->PlayLocked(sample, sink_->segment_);
        return S_OK;
    }
    // With hold at 2, the third sample waits here: 2 < 2 is false until RenderUntil takes one out
    // and leaves 1. A flush or stop ends the wait too, and the test below tells these cases apart.
    sink_->changed_.wait(lock, [&] {
        return static_cast<int>(sink_->queue_.size()) < sink_->options_.hold || sink_->flushing_ ||
               !sink_->active_;
    });
    if (sink_->flushing_ || !sink_->active_) {
        return S_FALSE;
    }
    // The segment start travels with the sample, because NewSegment may change segment_ before the
    // sample is played.
    sink_->queue_.push_back({ComPtr<IMediaSample>(sample), sink_->segment_});
    sink_->changed_.notify_all();
    return S_OK;
}

// An end that arrives during a flush is dropped uncounted. Otherwise it completes here if the
// queue is empty, or later in RenderUntil.
HRESULT TestSinkPin::EndOfStream() {
    std::unique_lock lock(sink_->mutex_);
    if (sink_->flushing_) {
        return S_OK;
    }
    ++sink_->ends_;
    sink_->endPending_ = true;
    sink_->CompleteIfDoneLocked(lock);
    return S_OK;
}

// Both queued samples and a pending end of stream are discarded, so no EC_COMPLETE follows for
// data that was flushed. ends_ keeps its count.
HRESULT TestSinkPin::BeginFlush() {
    CBaseInputPin::BeginFlush();
    std::lock_guard lock(sink_->mutex_);
    ++sink_->flushes_;
    sink_->flushing_ = true;
    sink_->queue_.clear();
    sink_->endPending_ = false;
    sink_->changed_.notify_all();
    return S_OK;
}

HRESULT TestSinkPin::EndFlush() {
    HRESULT hr = CBaseInputPin::EndFlush();
    std::lock_guard lock(sink_->mutex_);
    sink_->flushing_ = false;
    return hr;
}

HRESULT TestSinkPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    CBasePin::NewSegment(start, stop, rate);
    std::lock_guard lock(sink_->mutex_);
    sink_->segment_ = start;
    sink_->segments_.push_back(start);
    sink_->changed_.notify_all();
    return S_OK;
}

HRESULT TestSinkPin::Active() {
    std::lock_guard lock(sink_->mutex_);
    sink_->active_ = true;
    // Starting again from 0 makes GetState wait for a fresh sample after each activation. The
    // played samples and segments are kept.
    sink_->received_ = 0;
    return S_OK;
}

HRESULT TestSinkPin::Inactive() {
    {
        // The inner scope gives mutex_ back before the base class runs, so a Receive woken here
        // can take it, see active_ false and leave.
        std::lock_guard lock(sink_->mutex_);
        sink_->active_ = false;
        sink_->queue_.clear();
        sink_->changed_.notify_all();
    }
    return CBaseInputPin::Inactive();
}

TestSink::TestSink(TestSinkOptions options)
    : CBaseFilter(L"test sink", nullptr, &lock_, GUID_NULL), options_(std::move(options)),
      pin_(std::make_unique<TestSinkPin>(this, &lock_)) {
    position_ = new CPosPassThru(L"test sink position", GetOwner(), nullptr, pin_.get());
}

TestSink::~TestSink() {
    // The object was built with the filter as its owner and is not released through a count of its
    // own, hence the plain delete.
    delete position_;
    std::lock_guard lock(mutex_);
    queue_.clear();
}

HRESULT TestSink::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
        // The non-delegating query is needed: the delegating one would go to the owner, which is
        // this filter, and come straight back here.
        return position_->NonDelegatingQueryInterface(iid, out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

// With prerollRequired, arrival is enough: received_ rises before a sample is queued or held
// stuck, so such a sample also completes the pause.
HRESULT TestSink::GetState(DWORD msTimeout, FILTER_STATE* state) {
    *state = m_State;
    if (!options_.prerollRequired || m_State == State_Stopped) {
        return S_OK;
    }
    std::unique_lock lock(mutex_);
    bool ready = changed_.wait_for(lock, std::chrono::milliseconds(msTimeout),
                                   [&] { return received_ > 0; });
    return ready ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

// Call with mutex_ held. Times are shifted by the segment start: a sample at 500 in a segment from
// 10000 is recorded at 10500.
void TestSink::PlayLocked(IMediaSample* sample, REFERENCE_TIME segment) {
    PlayedSample p{};
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    sample->GetTime(&start, &stop);
    p.start = segment + start;
    p.stop = segment + stop;
    p.length = sample->GetActualDataLength();
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Whole 16-bit values are copied: 5 bytes give 2 values and 4 bytes copied, while length still
    // says 5.
    p.pcm.resize(static_cast<std::size_t>(p.length / 2));
    std::memcpy(p.pcm.data(), data, p.pcm.size() * 2);
    AM_MEDIA_TYPE* type = nullptr;
    // S_OK means a type is attached, and the caller then owns the returned copy.
    p.carriedType = sample->GetMediaType(&type) == S_OK;
    DeleteMediaType(type);
    played_.push_back(std::move(p));
}

void TestSink::CompleteIfDoneLocked(std::unique_lock<std::mutex>& lock) {
    if (!endPending_ || !queue_.empty()) {
        return;
    }
    // Clearing the flag before unlocking keeps the streaming thread and the test thread from both
    // reporting the same end.
    endPending_ = false;
    changed_.notify_all();
    lock.unlock();
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    lock.lock();
}

// For time 100 and samples 0-40, 40-80 and 80-120, all three start earlier and are played; the
// last stop, 120, reaches 100 and the call returns true. An end of stream with nothing left queued
// also counts as success.
bool TestSink::RenderUntil(REFERENCE_TIME time, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto queuedStart = [&] {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        queue_.front().sample->GetTime(&start, &stop);
        return queue_.front().segment + start;
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!queue_.empty() && queuedStart() < time) {
            Queued q = std::move(queue_.front());
            queue_.pop_front();
            PlayLocked(q.sample.Get(), q.segment);
            // A Receive blocked on a full queue can go on once the wait below releases mutex_.
            changed_.notify_all();
        }
        CompleteIfDoneLocked(lock);
        bool reached = !played_.empty() && played_.back().stop >= time;
        bool ended = ends_ > 0 && queue_.empty() && !endPending_;
        if (reached || ended) {
            return true;
        }
        // The deadline is fixed at entry, so repeated wakeups do not lengthen the total wait.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            return false;
        }
    }
}

void TestSink::Unstick() {
    std::lock_guard lock(mutex_);
    unstuck_ = true;
    changed_.notify_all();
}

// The predicate runs with mutex_ held, and that mutex is not recursive, so it should read through
// the Locked accessors.
bool TestSink::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

// A copy lets the test look through the samples while streaming goes on.
std::vector<PlayedSample> TestSink::Played() {
    std::lock_guard lock(mutex_);
    return played_;
}

std::vector<REFERENCE_TIME> TestSink::Segments() {
    std::lock_guard lock(mutex_);
    return segments_;
}

int TestSink::Flushes() {
    std::lock_guard lock(mutex_);
    return flushes_;
}

int TestSink::EndsOfStream() {
    std::lock_guard lock(mutex_);
    return ends_;
}

int TestSink::Overruns() {
    std::lock_guard lock(mutex_);
    return overruns_;
}

int TestSink::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}
