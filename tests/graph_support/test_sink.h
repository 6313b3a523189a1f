#pragma once
// A renderer for graph tests. It records what arrives (samples with their times in media time,
// new segments, flushes, ends of stream) and reports EC_COMPLETE. In hold mode it queues up to
// `hold` samples and "plays" them only when the test calls RenderUntil, so upstream threads
// block on it as on a real renderer. Stuck, it holds its streaming thread past flushes and stops
// as a renderer waiting on a device that does not answer. Seeking passes through to the pin
// upstream.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_input_pin.h"
#include "platform/graph/c_pos_pass_thru.h"
#include "platform/graph/com_ptr.h"
#include "tests/support/pump_messages.h"

struct TestSinkOptions {
    std::vector<GUID> majors{MEDIATYPE_Audio};  // accepted major types; empty takes anything
    std::vector<GUID> subtypes;                 // accepted subtypes; empty takes anything
    DWORD sampleRate = 0;                       // for wave formats; 0 takes any rate
    int hold = 0;                               // 0 plays each sample at once
    bool prerollRequired = false;               // paused is reached only with a first sample
    // Upstream writes into buffers of the sink's allocator, which fills the padding past each
    // buffer with a pattern before handing it out; Overruns counts the samples that arrive
    // with the pattern changed.
    bool guard = false;
    bool stuck = false;  // Receive holds the first sample until Unstick, whatever flushes or stops
};

struct PlayedSample {
    REFERENCE_TIME start;  // media time: segment start + sample time
    REFERENCE_TIME stop;
    std::vector<std::int16_t> pcm;
    long length;
    bool carriedType;
};

class TestSink;

class TestSinkPin final : public CBaseInputPin {
public:
    TestSinkPin(TestSink* sink, CCritSec* lock);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    HRESULT Active() override;
    HRESULT Inactive() override;

private:
    TestSink* sink_;
};

class TestSink final : public CBaseFilter {
public:
    explicit TestSink(TestSinkOptions options = {});
    ~TestSink() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? pin_.get() : nullptr; }
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;

    TestSinkPin* Pin() { return pin_.get(); }

    // Plays queued samples that start before time; true once everything before time was played.
    // Waits at most timeoutMs for samples to arrive.
    bool RenderUntil(REFERENCE_TIME time, int timeoutMs = test::kHangGuardMs);
    // True when pred (called under the sink's lock) holds within timeoutMs.
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = test::kHangGuardMs);

    // Readings; call them under WaitUntil's predicate or once streaming has settled.
    std::vector<PlayedSample> Played();
    std::vector<REFERENCE_TIME> Segments();
    int Flushes();
    int EndsOfStream();
    int Received();
    // With guard: the samples that arrived with bytes past their buffer's end written.
    int Overruns();

    // Ends the stuck wait for good.
    void Unstick();

    // Unlocked counters for predicates passed to WaitUntil.
    int receivedLocked() const { return received_; }
    int endsLocked() const { return ends_; }
    std::size_t queuedLocked() const { return queue_.size(); }
    bool stuckLocked() const { return stuckNow_; }
    int flushesLocked() const { return flushes_; }

private:
    friend class TestSinkPin;
    struct Queued {
        ComPtr<IMediaSample> sample;
        REFERENCE_TIME segment;
    };
    void PlayLocked(IMediaSample* sample, REFERENCE_TIME segment);
    void CompleteIfDoneLocked(std::unique_lock<std::mutex>& lock);

    CCritSec lock_;
    TestSinkOptions options_;
    std::unique_ptr<TestSinkPin> pin_;
    CPosPassThru* position_ = nullptr;  // owned

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Queued> queue_;              // guarded by mutex_
    std::vector<PlayedSample> played_;      // guarded by mutex_
    std::vector<REFERENCE_TIME> segments_;  // guarded by mutex_
    REFERENCE_TIME segment_ = 0;            // guarded by mutex_
    int flushes_ = 0;                       // guarded by mutex_
    int ends_ = 0;                          // guarded by mutex_
    int received_ = 0;                      // guarded by mutex_
    int overruns_ = 0;                      // guarded by mutex_
    bool flushing_ = false;                 // guarded by mutex_
    bool active_ = false;                   // guarded by mutex_
    bool endPending_ = false;               // guarded by mutex_
    bool stuckNow_ = false;                 // guarded by mutex_; a thread waits for Unstick
    bool unstuck_ = false;                  // guarded by mutex_
};
