/*
 * Generates a sine tone and pushes it downstream from one thread per output pin, under the control
 * of the filter's options. Active starts the thread, Push sends a new segment, waits for the
 * filter's gate and then delivers buffers until the duration is reached, and Inactive or a seek
 * stops and joins it. The filter owns the pins, the options and the one gate its outputs share, so
 * these must outlive the threads. Atomic counters let a test watch the deliveries from outside.
 */
#include "tests/graph_support/test_push_source.h"

#include <cmath>
#include <cstring>

#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"

TestSourcePin::TestSourcePin(TestPushSource* filter, const wchar_t* name)
    : CBaseOutputPin(L"test source pin", filter, filter->StateLock(), nullptr, name),
      source_(filter) {}

// A std::thread destroyed while joinable ends the process, and Push uses this pin's members, so
// the thread is joined first.
TestSourcePin::~TestSourcePin() { StopThread(); }

HRESULT TestSourcePin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking) {
        return GetInterface(static_cast<IMediaSeeking*>(this), out);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, out);
}

HRESULT TestSourcePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
    // A count and not a flag, so several outputs connecting at once each add and remove their own
    // mark.
    ++source_->connecting;
    HRESULT hr = CBaseOutputPin::Connect(receivePin, mt);
    --source_->connecting;
    return hr;
}

HRESULT TestSourcePin::CheckMediaType(const CMediaType* mt) {
    for (const CMediaType& t : source_->Options().types) {
        if (t == *mt) {
            return S_OK;
        }
    }
    // S_FALSE is a success code, so a caller must compare with S_OK to see the refusal.
    return S_FALSE;
}

HRESULT TestSourcePin::GetMediaType(int position, CMediaType* mt) {
    const auto& types = source_->Options().types;
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position >= static_cast<int>(types.size())) {
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = types[static_cast<std::size_t>(position)];
    return S_OK;
}

HRESULT TestSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
    props->cBuffers = source_->Options().buffers;
    // Two bytes per 16-bit mono sample: the default 80 samples need 160 bytes.
    props->cbBuffer = source_->Options().samplesPerBuffer * 2;
    props->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    return allocator->SetProperties(props, &actual);
}

HRESULT TestSourcePin::Active() {
    HRESULT hr = CBaseOutputPin::Active();
    if (SUCCEEDED(hr) && source_->Options().stream) {
        StartThread();
    }
    return hr;
}

// The order lets the join finish. stop_ and the gate free a thread that has not begun to push, and
// the base call, which decommits the allocator as in the DirectShow base classes, frees one
// waiting for a buffer. The gate stays open for later runs.
HRESULT TestSourcePin::Inactive() {
    stop_ = true;
    source_->Gate().Set();
    HRESULT hr = CBaseOutputPin::Inactive();
    StopThread();
    return hr;
}

void TestSourcePin::StartThread() {
    // Assigning over a joinable thread would end the process, and clearing stop_ before the old
    // thread has left would let it run on.
    StopThread();
    stop_ = false;
    thread_ = std::thread([this] { Push(); });
}

void TestSourcePin::StopThread() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TestSourcePin::Push() {
    const TestSourceOptions& o = source_->Options();
    // Read once per run, so a seek takes effect only through a restart of the thread.
    const REFERENCE_TIME segmentStart = position_;
    DeliverNewSegment(segmentStart, o.duration, 1.0);
    // Waits in 20 ms steps so that a stop is noticed even if the gate is never opened.
    while (!stop_ && !source_->Gate().Wait(20)) {
    }
    // Reference time counts 100 ns units, so a start of 5,000,000 (half a second) at 8000 Hz is
    // sample 4000.
    long long sample = segmentStart * o.sampleRate / UNITS;
    const long long first = sample;
    const long long total = o.duration * o.sampleRate / UNITS;
    while (!stop_) {
        // A start at or past the duration comes straight here and sends end of stream with no
        // samples.
        if (sample >= total) {
            DeliverEndOfStream();
            break;
        }
        const REFERENCE_TIME mediaTime = sample * UNITS / o.sampleRate;
        // A buffer is judged by its first sample alone, so one that starts just before the hole
        // goes out whole. At the defaults a buffer lasts 10 ms, and a hole from 1 s to 1.1 s drops
        // the ten that start at samples 8000 to 8720.
        if (mediaTime >= o.holeStart && mediaTime < o.holeStop) {
            sample += o.samplesPerBuffer;
            continue;
        }
        IMediaSample* buffer = nullptr;
        if (FAILED(GetDeliveryBuffer(&buffer, nullptr, nullptr, 0))) {
            break;
        }
        BYTE* data = nullptr;
        buffer->GetPointer(&data);
        // The last buffer is cut to what remains: with 16000 samples in all and 3000 per buffer,
        // the one at 15000 holds 1000.
        int count = static_cast<int>(std::min<long long>(o.samplesPerBuffer, total - sample));
        for (int i = 0; i < count; ++i) {
            // The phase follows the absolute sample number, so the tone runs on unbroken from
            // buffer to buffer and is the same at a given media time after a seek.
            double t = static_cast<double>(sample + i) / o.sampleRate;
            auto value = static_cast<std::int16_t>(10000.0 *
                                                   std::sin(2.0 * M_PI * o.frequency * t));
            std::memcpy(data + 2 * i, &value, 2);
        }
        buffer->SetActualDataLength(count * 2);
        // Sample times count from the start of the segment.
        REFERENCE_TIME start = (sample - first) * UNITS / o.sampleRate;
        // Both ends come from sample counts, so rounding does not add up and each stop equals the
        // next start unless a hole lies between. After a seek to sample 4000, the buffer at 4080
        // runs from 100,000 to 200,000.
        REFERENCE_TIME stop = (sample - first + count) * UNITS / o.sampleRate;
        buffer->SetTime(&start, &stop);
        buffer->SetSyncPoint(TRUE);
        inDeliver = 1;
        HRESULT hr = Deliver(buffer);
        inDeliver = 0;
        buffer->Release();
        lastResult = hr;
        // S_FALSE and E_FAIL are counted but do not end the run, so a test can see how often
        // downstream refuses. Other results end the thread without an end of stream.
        if (hr == S_OK) {
            ++delivered;
        } else if (hr == S_FALSE || hr == E_FAIL) {
            ++refused;
        } else {
            break;
        }
        sample += count;
    }
}

HRESULT TestSourcePin::GetCapabilities(DWORD* capabilities) {
    *capabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                    AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetDuration |
                    AM_SEEKING_CanGetCurrentPos;
    return S_OK;
}

HRESULT TestSourcePin::GetDuration(LONGLONG* duration) {
    *duration = source_->Options().duration;
    return S_OK;
}

HRESULT TestSourcePin::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

// Returns the last position sought, or 0; it does not advance while samples are pushed.
HRESULT TestSourcePin::GetCurrentPosition(LONGLONG* current) {
    *current = position_;
    return S_OK;
}

// The stop arguments are ignored. Without an absolute current position the start stays as it was,
// yet the call is counted and a started thread still begins again from there.
HRESULT TestSourcePin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
    ++seeks;
    if ((currentFlags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning &&
        current) {
        position_ = *current;
    }
    // Still true after Push has returned at the end of the stream, so a seek then plays again.
    // Before the first start only the position is kept, for Active to use.
    if (thread_.joinable()) {
        // Flush what is downstream, restart from the new position with a new segment.
        DeliverBeginFlush();
        // The flush has to begin before this join, since it frees a thread blocked in Deliver, and
        // has to end before the restart, or downstream would refuse the new samples.
        StopThread();
        DeliverEndFlush();
        StartThread();
    }
    return S_OK;
}

HRESULT TestSourcePin::SetRate(double) {
    ++rateCalls;
    return S_OK;
}

TestInputPin::TestInputPin(CBaseFilter* filter, CCritSec* lock, const wchar_t* name)
    : CBaseInputPin(L"test input pin", filter, lock, nullptr, name) {}

// The base is initialised before options_, so clsid is read before the options are moved away.
TestPushSource::TestPushSource(TestSourceOptions options)
    : CBaseFilter(L"test source", nullptr, &lock_, options.clsid), options_(std::move(options)) {
    if (!options_.holdUntilReleased) {
        gate_.Set();
    }
    for (int i = 0; i < options_.inputs; ++i) {
        inputs_.push_back(std::make_unique<TestInputPin>(
            this, &lock_, (L"In " + std::to_wstring(i + 1)).c_str()));
    }
    for (const std::wstring& name : options_.outputNames) {
        outputs_.push_back(std::make_unique<TestSourcePin>(this, name.c_str()));
    }
}

TestPushSource::~TestPushSource() {
    // gate_ is declared after outputs_ and would be destroyed before them, while a push thread may
    // still be waiting on it. Clearing here joins the threads while the gate and options exist.
    outputs_.clear();
    inputs_.clear();
}

HRESULT TestPushSource::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (outer) {
        return CLASS_E_NOAGGREGATION;
    }
    TestSourceOptions options;
    // A non-empty name makes the new filter answer IFileSourceFilter, so that Load can be reached
    // at all.
    options.file = L"(not loaded)";
    ComPtr<IBaseFilter> filter(new TestPushSource(options));
    return filter->QueryInterface(iid, out);
}

HRESULT TestPushSource::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IFileSourceFilter && !options_.file.empty()) {
        return GetInterface(static_cast<IFileSourceFilter*>(this), out);
    }
    if (iid == IID_IAMStreamSelect && !options_.selectorStreams.empty()) {
        return GetInterface(static_cast<IAMStreamSelect*>(this), out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

int TestPushSource::GetPinCount() { return static_cast<int>(inputs_.size() + outputs_.size()); }

CBasePin* TestPushSource::GetPin(int n) {
    if (n < 0 || n >= GetPinCount()) {
        return nullptr;
    }
    auto i = static_cast<std::size_t>(n);
    if (i < inputs_.size()) {
        return inputs_[i].get();
    }
    // With two inputs, pin 2 is outputs_[0].
    return outputs_[i - inputs_.size()].get();
}

HRESULT TestPushSource::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
    options_.file = file;
    return S_OK;
}

// The caller gets its own copy, terminator included, and frees it with CoTaskMemFree.
HRESULT TestPushSource::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE*) {
    NoteAsked();
    *file = static_cast<LPWSTR>(CoTaskMemAlloc((options_.file.size() + 1) * sizeof(wchar_t)));
    std::memcpy(*file, options_.file.c_str(), (options_.file.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

HRESULT TestPushSource::Count(DWORD* count) {
    NoteAsked();
    *count = static_cast<DWORD>(options_.selectorStreams.size());
    return S_OK;
}

HRESULT TestPushSource::Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid,
                             DWORD* group, LPWSTR* name, IUnknown** object, IUnknown** extra) {
    NoteAsked();
    if (index < 0 || index >= static_cast<long>(options_.selectorStreams.size())) {
        return E_INVALIDARG;
    }
    const SelectorStream& s = options_.selectorStreams[static_cast<std::size_t>(index)];
    // Each result is optional. The media type and the name are allocated for the caller, who must
    // free them.
    if (mediaType) {
        CMediaType mt = MakeBareType(s.major, GUID_NULL);
        *mediaType = CreateMediaType(&mt);
    }
    if (flags) {
        *flags = s.flags;
    }
    if (lcid) {
        *lcid = 0x409;
    }
    if (group) {
        *group = 7;
    }
    if (name) {
        *name = static_cast<LPWSTR>(CoTaskMemAlloc((s.name.size() + 1) * sizeof(wchar_t)));
        std::memcpy(*name, s.name.c_str(), (s.name.size() + 1) * sizeof(wchar_t));
    }
    if (object) {
        *object = nullptr;
    }
    if (extra) {
        *extra = nullptr;
    }
    return S_OK;
}

// Counts the call and leaves the flags that Info reports as they were.
HRESULT TestPushSource::Enable(long, DWORD) {
    ++selectorEnables;
    return S_OK;
}
