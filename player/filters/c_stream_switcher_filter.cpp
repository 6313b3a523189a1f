/*
 * Joins several input pins to one output and lets only the active input's stream through.
 * OnInputConnected keeps a free input ready, and ActivateInput moves the output to another input
 * with a flush in between. Through IAMStreamSelect the streams of the inputs appear as one flat
 * list, built by Entries, in which Enable picks a line. pinsLock_ guards the pin list, stateLock_
 * keeps flushes apart and deliveryLock_ covers a delivery in progress.
 */
#include "player/filters/c_stream_switcher_filter.h"

#include <cwchar>

#include "platform/graph/com_runtime.h"
#include "player/filters/c_stream_switcher_input_pin.h"
#include "player/filters/c_stream_switcher_output_pin.h"
#include "player/filters/copy_sample_payload.h"

CStreamSwitcherFilter::CStreamSwitcherFilter(IUnknown* outer, HRESULT* result, REFCLSID clsid)
    : CBaseFilter(L"stream switcher", outer, &stateLock_, clsid) {
    if (result) {
        *result = S_OK;
    }
    HRESULT hr = S_OK;
    auto first = std::make_unique<CStreamSwitcherInputPin>(this, &hr, L"Channel 1");
    // A failed first input leaves the filter with neither inputs nor output, which is why the
    // Deliver methods test output_.
    if (FAILED(hr)) {
        if (result) {
            *result = E_FAIL;
        }
        return;
    }
    output_ = std::make_unique<CStreamSwitcherOutputPin>(this, &hr);
    CAutoLock lock(&pinsLock_);
    // A plain pointer is enough: the vector owns the pins through unique_ptr, so a pin keeps its
    // address when the vector grows.
    activeInput_ = first.get();
    inputs_.push_back(std::move(first));
}

CStreamSwitcherFilter::~CStreamSwitcherFilter() {
    CAutoLock lock(&pinsLock_);
    // Cleared first, so that it never points at a destroyed pin.
    activeInput_ = nullptr;
    inputs_.clear();
    output_.reset();
}

HRESULT CStreamSwitcherFilter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IAMStreamSelect) {
        return GetInterface(static_cast<IAMStreamSelect*>(this), out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

int CStreamSwitcherFilter::GetPinCount() {
    CAutoLock lock(&pinsLock_);
    return static_cast<int>(inputs_.size()) + 1;
}

// Pin 0 is the output and the inputs follow from 1, so n = 3 gives inputs_[2]. Any other number
// gives null.
CBasePin* CStreamSwitcherFilter::GetPin(int n) {
    CAutoLock lock(&pinsLock_);
    if (n == 0) {
        return output_.get();
    }
    if (n >= 1 && n <= static_cast<int>(inputs_.size())) {
        return inputs_[static_cast<std::size_t>(n - 1)].get();
    }
    return nullptr;
}

// Returns a copy, so callers can walk the pins and call into upstream filters without holding
// pinsLock_. The pointers stay good because inputs are removed only in the destructor.
std::vector<CStreamSwitcherInputPin*> CStreamSwitcherFilter::Inputs() {
    CAutoLock lock(&pinsLock_);
    std::vector<CStreamSwitcherInputPin*> pins;
    for (const auto& pin : inputs_) {
        pins.push_back(pin.get());
    }
    return pins;
}

// Takes no lock itself: OnInputConnected calls it with pinsLock_ held.
HRESULT CStreamSwitcherFilter::AddInput() {
    // The raised version tells pin enumerators that their list is out of date. It also numbers the
    // new pin, so the number in the name need not match the pin's place in the list.
    IncrementPinVersion();
    wchar_t name[32];
    std::swprintf(name, 32, L"Channel %ld", static_cast<long>(GetPinVersion()));
    HRESULT hr = S_OK;
    auto pin = std::make_unique<CStreamSwitcherInputPin>(this, &hr, name);
    if (FAILED(hr)) {
        return E_FAIL;
    }
    inputs_.push_back(std::move(pin));
    return S_OK;
}

// The pin must already report itself connected, or the counts below come out one short.
HRESULT CStreamSwitcherFilter::OnInputConnected(CStreamSwitcherInputPin* pin) {
    CAutoLock lock(&pinsLock_);
    int connected = 0;
    for (const auto& input : inputs_) {
        if (input->IsConnected()) {
            ++connected;
        }
    }
    if (connected == 1) {
        // The first stream connected is the one heard first.
        activeInput_ = pin;
    }
    // One unconnected input is kept for the next stream: with 1 input, connecting it adds a
    // second; with 2 inputs, a third comes once both are connected.
    if (connected == static_cast<int>(inputs_.size())) {
        return AddInput();
    }
    return S_OK;
}

void CStreamSwitcherFilter::ActivateInput(CStreamSwitcherInputPin* pin) {
    // Streaming threads see "no active input" from here on and drop what they hold. The input
    // that becomes active is not pulsed: a sample it holds waits for the switch and then plays,
    // so nothing is lost at the switch point.
    activeInput_ = nullptr;
    for (CStreamSwitcherInputPin* input : Inputs()) {
        if (input != pin) {
            input->BlockEvent().Pulse();
        }
    }
    // The state lock keeps input flushes from interleaving with ours; the delivery lock waits out
    // a delivery the old input had already begun (the downstream flush makes it return).
    CAutoLock state(&stateLock_);
    // This has to come before the delivery lock. The other way round, a delivery blocked
    // downstream would keep the lock while this thread waited for it.
    DeliverBeginFlush();
    std::lock_guard delivery(deliveryLock_);
    // Ended only with the delivery lock held, so no remainder of an old delivery can slip in after
    // the flush.
    DeliverEndFlush();
    if (pin) {
        // Set before the event, so that a thread the event wakes already finds its input active. A
        // null pin leaves the switcher with no active input.
        activeInput_ = pin;
        pin->BlockEvent().Set();
    }
}

HRESULT CStreamSwitcherFilter::Pause() {
    // Before the state lock: the inputs ask the filters upstream, which take their own locks.
    LearnUpstream();
    return CBaseFilter::Pause();
}

void CStreamSwitcherFilter::LearnUpstream() {
    for (CStreamSwitcherInputPin* pin : Inputs()) {
        if (pin->IsConnected()) {
            pin->LearnUpstream();
        }
    }
}

// An input with a selector upstream gives a line for each of its audio streams, any other
// connected input gives one line. If the first input is plain and the second's selector has video,
// audio, audio, the lines are the first pin, then selector indexes 1 and 2. The list is built anew
// for each call, so an index holds only while connections and upstream streams stay the same.
std::vector<CStreamSwitcherFilter::Entry> CStreamSwitcherFilter::Entries() {
    LearnUpstream();
    std::vector<Entry> entries;
    for (CStreamSwitcherInputPin* pin : Inputs()) {
        if (!pin->IsConnected()) {
            continue;
        }
        ComPtr<IAMStreamSelect> selector = pin->StreamSelector();
        if (!selector) {
            entries.push_back({pin, {}, 0});
            continue;
        }
        DWORD count = 0;
        // A selector that cannot count its streams adds no line at all, not even a plain one for
        // its pin.
        if (FAILED(selector->Count(&count))) {
            continue;
        }
        for (DWORD i = 0; i < count; ++i) {
            AM_MEDIA_TYPE* mt = nullptr;
            if (SUCCEEDED(selector->Info(static_cast<long>(i), &mt, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr)) &&
                mt) {
                if (mt->majortype == MEDIATYPE_Audio) {
                    entries.push_back({pin, selector, static_cast<long>(i)});
                }
            }
            // Info hands the media type over to its caller, so it is freed for streams that were
            // passed over as well.
            DeleteMediaType(mt);
        }
    }
    return entries;
}

HRESULT CStreamSwitcherFilter::Count(DWORD* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = static_cast<DWORD>(Entries().size());
    return S_OK;
}

HRESULT CStreamSwitcherFilter::Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags,
                                    DWORD* lcid, DWORD* group, LPWSTR* name, IUnknown** object,
                                    IUnknown** extra) {
    std::vector<Entry> entries = Entries();
    if (index < 0 || index >= static_cast<long>(entries.size())) {
        return E_INVALIDARG;
    }
    const Entry& entry = entries[static_cast<std::size_t>(index)];
    bool active = entry.pin == activeInput_;
    if (extra) {
        *extra = nullptr;
    }
    if (entry.selector) {
        // Kept apart from the caller's flags, because the group below depends on it even when the
        // caller asks for no flags.
        DWORD selectorFlags = 0;
        HRESULT hr = entry.selector->Info(entry.selectorIndex, mediaType, &selectorFlags, lcid,
                                          nullptr, name, nullptr, nullptr);
        if (FAILED(hr)) {
            return hr;
        }
        // The upstream selector may mark a stream as chosen although its input is not the one
        // heard, so its flags count only for the active input.
        if (flags) {
            *flags = active ? selectorFlags : 0;
        }
        if (group) {
            *group = (selectorFlags & (AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE))
                         ? 2
                         : 1;
        }
        // Detach passes the reference on to the caller, who has to release it.
        if (object) {
            *object = ComPtr<IUnknown>(entry.selector.Get()).Detach();
        }
        return S_OK;
    }
    // Without a selector the line describes the pin itself: the output's current type, and the
    // pin's own name, such as "Channel 1".
    if (mediaType) {
        *mediaType = CreateMediaType(&output_->CurrentMediaType());
    }
    if (flags) {
        *flags = active ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
    }
    if (lcid) {
        *lcid = 0;
    }
    if (group) {
        *group = 0;
    }
    if (name) {
        *name = TaskMemString(entry.pin->Name());
    }
    if (object) {
        *object = nullptr;
    }
    return S_OK;
}

// Switches the stream and then seeks to the position read before the switch, so that the new
// stream goes on where the old one was.
HRESULT CStreamSwitcherFilter::Enable(long index, DWORD flags) {
    if (flags != AMSTREAMSELECTENABLE_ENABLE) {
        return E_NOTIMPL;
    }
    std::vector<Entry> entries = Entries();
    if (index < 0 || index >= static_cast<long>(entries.size())) {
        return E_INVALIDARG;
    }
    const Entry& entry = entries[static_cast<std::size_t>(index)];
    IFilterGraph* graph = GetFilterGraph();
    ComPtr<IMediaControl> control = QueryAs<IMediaControl>(graph);
    ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(graph);
    // Stays Stopped when the graph gives no control or its state cannot be read; the seek below is
    // then left out.
    OAFilterState state = State_Stopped;
    if (control && SUCCEEDED(control->GetState(1000, &state)) && state == State_Running) {
        control->Pause();
    }
    LONGLONG position = 0;
    bool havePosition = seeking && SUCCEEDED(seeking->GetCurrentPosition(&position));

    // Runs also when the pin is already active, as when two lines share one input: the flush then
    // drops what is left downstream of the old stream.
    ActivateInput(entry.pin);
    if (entry.selector) {
        entry.selector->Enable(entry.selectorIndex, AMSTREAMSELECTENABLE_ENABLE);
    }
    if (havePosition && state != State_Stopped) {
        // Every upstream source flushes and starts a new segment at the position it had.
        seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                              AM_SEEKING_NoPositioning);
    }
    if (state == State_Running && seeking && control) {
        control->Run();
    }
    return S_OK;
}

HRESULT CStreamSwitcherFilter::Transform(IMediaSample* in, IMediaSample* out) {
    return CopySamplePayload(in, out, PayloadOverflow::Cut);
}

// The input's type goes out unchanged. The second argument is not written, so a caller must not
// expect a value in it.
CMediaType CStreamSwitcherFilter::MakeOutputType(CMediaType type, long*) { return type; }

void CStreamSwitcherFilter::OnOutputTypeChanged(const CMediaType&, const CMediaType&) {}

HRESULT CStreamSwitcherFilter::DeliverEndOfStream() {
    // The qualified name calls the base class's version directly, past any override in the output
    // pin. The three methods below do the same.
    return output_ ? output_->CBaseOutputPin::DeliverEndOfStream() : E_FAIL;
}

HRESULT CStreamSwitcherFilter::DeliverBeginFlush() {
    return output_ ? output_->CBaseOutputPin::DeliverBeginFlush() : E_FAIL;
}

HRESULT CStreamSwitcherFilter::DeliverEndFlush() {
    return output_ ? output_->CBaseOutputPin::DeliverEndFlush() : E_FAIL;
}

HRESULT CStreamSwitcherFilter::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                                 double rate) {
    return output_ ? output_->CBaseOutputPin::DeliverNewSegment(start, stop, rate) : E_FAIL;
}
