/*
 * Takes in one upstream stream and, while this input is the active one, copies its samples into
 * output buffers and delivers them. A connection checks the type against the filter and whatever
 * is connected downstream; LearnUpstream later walks the chain above to set the name,
 * streamSelector_ and canBlock_. Receive uses canBlock_ to choose between waiting on blockEvent_
 * and refusing at once, then takes receiveLock_ and the delivery lock in that order. Active,
 * Inactive, BeginFlush, EndFlush and BreakConnect steer that wait through blockEvent_, so a change
 * to one has to fit the others.
 */
#include "player/filters/c_stream_switcher_input_pin.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph/output_sample.h"
#include "platform/win_sync.h"
#include "player/filters/c_stream_switcher_filter.h"
#include "player/filters/c_stream_switcher_output_pin.h"

namespace {

// Splitters whose streaming survives an input that holds its samples back.
REELSMITH_GUID(CLSID_AviSplitter, 0x1B544C20, 0xFD0B, 0x11CE, 0x8C, 0x63, 0x00, 0xAA, 0x00, 0x44,
               0xB5, 0x1E);
REELSMITH_GUID(CLSID_AviSplitterAlternative, 0xF07E245F, 0x5A1F, 0x4D1E, 0x8B, 0xFF, 0xDC, 0x31,
               0xD8, 0x4A, 0x55, 0xAB);
// The only upstream filter whose pins we answer IPinConnection for.
REELSMITH_GUID(CLSID_PinConnectionPeer, 0x138130AF, 0xA79B, 0x45D5, 0xB4, 0xAA, 0x87, 0x69, 0x74,
               0x57, 0xBA, 0x87);

}  // namespace

CStreamSwitcherInputPin::CStreamSwitcherInputPin(CStreamSwitcherFilter* filter, HRESULT* result,
                                                 const wchar_t* name)
    : CBaseInputPin(L"stream switcher input", filter, filter->StateLock(), result, name),
      filter_(filter), allocator_(this, filter, result) {
    // Without this the base pin refuses a connection unless the filter is stopped, and
    // ReceiveConnection could not change the type of a running stream.
    m_bCanReconnectWhenActive = true;
}

CStreamSwitcherInputPin::~CStreamSwitcherInputPin() {
    // Our own allocator goes with us; the base must not release it afterwards.
    if (m_pAllocator == static_cast<IMemAllocator*>(&allocator_)) {
        // Members are destroyed before the base destructor runs, so by then allocator_ is gone and
        // a pointer left here would dangle.
        m_pAllocator = nullptr;
    }
}

HRESULT CStreamSwitcherInputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IStreamSwitcherInputPin) {
        return GetInterface(static_cast<IStreamSwitcherInputPin*>(this), out);
    }
    // The answer depends on who is connected at the moment of the call, so the same pin can refuse
    // before a connection and agree after it.
    if (iid == IID_IPinConnection) {
        ComPtr<IBaseFilter> upstream = FilterOfPin(GetConnected());
        CLSID clsid{};
        if (upstream && SUCCEEDED(upstream->GetClassID(&clsid)) &&
            clsid == CLSID_PinConnectionPeer) {
            return GetInterface(static_cast<IPinConnection*>(this), out);
        }
    }
    return CBaseInputPin::NonDelegatingQueryInterface(iid, out);
}

bool CStreamSwitcherInputPin::IsActive() { return filter_->ActiveInput() == this; }

HRESULT CStreamSwitcherInputPin::CheckMediaType(const CMediaType* mt) {
    return filter_->CheckMediaType(mt);
}

HRESULT CStreamSwitcherInputPin::CheckConnect(IPin* pin) {
    // Joining the filter's own output to its input would feed the stream back into itself.
    if (pin == static_cast<IPin*>(filter_->OutputPin())) {
        return E_FAIL;
    }
    return CBaseInputPin::CheckConnect(pin);
}

// With nothing connected downstream any type will do. Otherwise the pin's IPinConnection is asked
// first, and a refusal there is not final: QueryAccept gets the last word.
HRESULT CStreamSwitcherInputPin::DownstreamAccepts(const AM_MEDIA_TYPE* mt) {
    CStreamSwitcherOutputPin* output = filter_->OutputPin();
    if (!output || !output->IsConnected()) {
        return S_OK;
    }
    ComPtr<IPinConnection> connection = output->DownstreamConnection();
    if (connection && connection->DynamicQueryAccept(mt) == S_OK) {
        return S_OK;
    }
    IPin* downstream = output->GetConnected();
    return downstream ? downstream->QueryAccept(mt) : S_OK;
}

HRESULT CStreamSwitcherInputPin::QueryAccept(const AM_MEDIA_TYPE* mt) {
    HRESULT hr = CBaseInputPin::QueryAccept(mt);
    return hr == S_OK ? DownstreamAccepts(mt) : hr;
}

HRESULT CStreamSwitcherInputPin::DynamicQueryAccept(const AM_MEDIA_TYPE* mt) {
    return QueryAccept(mt);
}

// Also serves a type change on a live connection: the same connector may call again, and the old
// connection is dropped and remade with the new type, while a different connector is turned away.
// Downstream is asked first, so a type it refuses leaves the present connection as it was.
HRESULT CStreamSwitcherInputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
    if (DownstreamAccepts(mt) != S_OK) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    IPin* connected = GetConnected();
    if (connected && connected != connector) {
        return VFW_E_ALREADY_CONNECTED;
    }
    if (connected) {
        DisconnectInternal();
    }
    return SUCCEEDED(CBaseInputPin::ReceiveConnection(connector, mt)) ? S_OK : E_FAIL;
}

HRESULT CStreamSwitcherInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
    if (FAILED(hr)) {
        return hr;
    }
    filter_->OnInputConnected(this);
    // The chain upstream is asked later, in LearnUpstream: the connecting pin holds its filter's
    // lock here, and asking filters above it would take their locks in the reverse of the order
    // their own connections take them.
    upstreamKnown_ = false;
    // An event registered during an earlier connection is forgotten without being signalled, so
    // the first end of stream on this connection takes the normal path.
    notifyEvent_ = nullptr;
    return S_OK;
}

// The mutex is held for the whole walk, so a second caller waits and then finds the results ready.
// The flag is raised before the walk: a connection made meanwhile lowers it again, and the next
// call learns anew.
void CStreamSwitcherInputPin::LearnUpstream() {
    std::lock_guard lock(upstreamMutex_);
    if (upstreamKnown_.exchange(true)) {
        return;
    }
    NameFromUpstream();
}

ComPtr<IAMStreamSelect> CStreamSwitcherInputPin::StreamSelector() const {
    std::lock_guard lock(upstreamMutex_);
    return streamSelector_;
}

// Climbs from the connected pin to its filter, then through that filter's input pin to the next
// one up, until it meets a file source or the chain ends. The input is renamed only at a file
// source. The caller holds upstreamMutex_, which guards streamSelector_.
void CStreamSwitcherInputPin::NameFromUpstream() {
    streamSelector_.Reset();
    bool canBlock = false;
    bool forked = false;
    std::wstring pinName;
    ComPtr<IPin> pin(GetConnected());
    ComPtr<IBaseFilter> filter = FilterOfPin(pin.Get());
    while (pin && filter) {
        int inputs = 0;
        int outputs = 0;
        CountFilterPins(filter.Get(), &inputs, &outputs, nullptr, nullptr);
        if (outputs > 1) {
            // Overwritten at each filter with several outputs, so the fork farthest upstream
            // decides the name.
            pinName = PinName(pin.Get());
        }
        CLSID clsid{};
        if (SUCCEEDED(filter->GetClassID(&clsid)) &&
            (clsid == CLSID_AviSplitter || clsid == CLSID_AviSplitterAlternative)) {
            canBlock = true;
        }
        forked = forked || inputs > 1 || outputs > 1;

        DWORD streamCount = 0;
        ComPtr<IAMStreamSelect> selector = filter.As<IAMStreamSelect>();
        if (selector && SUCCEEDED(selector->Count(&streamCount))) {
            for (DWORD i = 0; i < streamCount; ++i) {
                AM_MEDIA_TYPE* mt = nullptr;
                bool audio = SUCCEEDED(selector->Info(static_cast<long>(i), &mt, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr)) &&
                             mt && mt->majortype == MEDIATYPE_Audio;
                // Freed on every pass, the matching one included, since audio has already been
                // worked out from it.
                DeleteMediaType(mt);
                if (audio) {
                    // The break ends just the search of this filter. The walk goes on, and a
                    // selector with audio found farther up replaces this one.
                    streamSelector_ = selector;
                    break;
                }
            }
        } else {
            // A failed Count must not leave a stray 1 behind, which would clear the selector
            // further down.
            streamCount = 0;
        }

        if (ComPtr<IFileSourceFilter> source = filter.As<IFileSourceFilter>()) {
            LPWSTR file = nullptr;
            if (SUCCEEDED(source->GetCurFile(&file, nullptr)) && file) {
                std::wstring name = file;
                CoTaskMemFree(file);
                std::replace(name.begin(), name.end(), L'\\', L'/');
                std::size_t slash = name.find_last_of(L'/');
                // "C:/music/song.avi" becomes "song.avi"; a path that ends in a slash has nothing
                // after it and is kept whole.
                if (slash != std::wstring::npos && slash + 1 < name.size()) {
                    name = name.substr(slash + 1);
                }
                if (!pinName.empty()) {
                    name = pinName + L" ";
                }
                SetName(name);
            }
            if (streamCount == 1) {
                // A single-stream file is listed as one plain entry.
                streamSelector_.Reset();
            }
            break;
        }
        pin = UpstreamPinOf(filter.Get(), GetInputPin(filter.Get()).Get());
        filter = FilterOfPin(pin.Get());
    }
    // Holding samples back is allowed below one of the listed splitters, or when no filter on the
    // way has more than one input or output. In a forked chain, a held thread could also stall the
    // other branches.
    canBlock_ = canBlock || !forked;
}

HRESULT CStreamSwitcherInputPin::BreakConnect() {
    // A streaming thread held back on this input must not wait for a connection that is gone.
    blockEvent_.Set();
    return CBaseInputPin::BreakConnect();
}

// The pin's own allocator is the default when none has been chosen yet. Two references are counted
// on that first call, one for m_pAllocator and one for the caller, who must release it.
HRESULT CStreamSwitcherInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    if (!m_pAllocator) {
        m_pAllocator = &allocator_;
        m_pAllocator->AddRef();
    }
    *allocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    HRESULT hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
    if (SUCCEEDED(hr)) {
        // Upstream may insist on another allocator. The flag follows just an accepted choice, and
        // the output pin reads it before it offers upstream a new type.
        usingOwnAllocator_ = allocator == static_cast<IMemAllocator*>(&allocator_);
    }
    return hr;
}

// Sets the starting position for streaming: the active input's event is open, while any other
// input that can block holds its first sample.
HRESULT CStreamSwitcherInputPin::Active() {
    if (IsActive()) {
        blockEvent_.Set();
    } else {
        blockEvent_.Reset();
    }
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::Inactive() {
    // Opened before the base stops the pin, so that a thread held in Receive can leave instead of
    // keeping upstream from stopping.
    blockEvent_.Set();
    return CBaseInputPin::Inactive();
}

// Works in four steps: take over a type change carried by the sample, wait or refuse if the input
// is inactive, bring the output's type and pool in line with the payload, then transform into a
// fresh output buffer and deliver it.
HRESULT CStreamSwitcherInputPin::Receive(IMediaSample* sample) {
    if (!sample) {
        return E_POINTER;
    }
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        CMediaType type(*changed);
        DeleteMediaType(changed);
        // This lock ends with the block, before the wait and before receiveLock_, which may not be
        // held when the state lock is taken.
        CAutoLock lock(m_pLock);
        SetMediaType(&type);
    }
    if (canBlock_) {
        // Must stay ahead of receiveLock_: EndOfStream and DynamicDisconnect take that lock, and a
        // sample held inside it would keep them out until something else opened the event.
        blockEvent_.Wait();
    }
    if (!IsActive()) {
        // A held thread let go by a flush or a stop ends up here and gives its sample up with
        // S_FALSE; an input that cannot block answers E_FAIL.
        return Refusal();
    }
    CAutoLock receive(&receiveLock_);
    // The base turns samples away during a flush or after a stop, and fills m_SampleProps, which
    // the rest of this method reads.
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) {
        return hr;
    }
    // A switch takes the delivery lock before it names the new active input, so a sample that
    // got this far either goes out before the switch's flush or not at all.
    std::lock_guard delivery(filter_->DeliveryLock());
    if (!IsActive()) {
        return Refusal();
    }
    CStreamSwitcherOutputPin* output = filter_->OutputPin();
    // Samples of other stream ids are not media data, so they skip the type check and the
    // transform and go out as they are.
    if (m_SampleProps.dwStreamId != AM_STREAM_MEDIA) {
        return output->Deliver(sample);
    }

    ALLOCATOR_PROPERTIES requested{};
    ALLOCATOR_PROPERTIES actual{};
    if (m_pAllocator) {
        m_pAllocator->GetProperties(&requested);
    }
    IMemAllocator* outputAllocator = output->Allocator();
    if (outputAllocator) {
        outputAllocator->GetProperties(&actual);
    }
    long dataLength = sample->GetActualDataLength();
    CMediaType inputType = m_mt;
    CMediaType outType = filter_->MakeOutputType(inputType, &dataLength);
    // Too small a buffer counts as a change even when the types are equal: 9000 bytes against
    // 8192-byte buffers brings the pool up for renewal, and the output sample then carries the
    // type again.
    bool typeChanging = outType != output->CurrentMediaType() || dataLength > actual.cbBuffer;
    if (typeChanging) {
        if (requested.cBuffers < 8 && outType.majortype == MEDIATYPE_Audio) {
            requested.cBuffers = 8;
        }
        requested.cbBuffer = dataLength;
        if (requested.cbAlign <= 0) {
            requested.cbAlign = 1;
        }
        // A pool that is merely larger than needed is kept. With 4 buffers of 8192 bytes present
        // and 8 of 9000 wanted, count and size both fall short and it is rebuilt.
        if (outputAllocator &&
            (actual.cbAlign != requested.cbAlign || actual.cbPrefix != requested.cbPrefix ||
             actual.cBuffers < requested.cBuffers || actual.cbBuffer < requested.cbBuffer)) {
            // Downstream gives back every buffer it holds, then the pool grows.
            filter_->DeliverBeginFlush();
            filter_->DeliverEndFlush();
            ALLOCATOR_PROPERTIES granted{};
            // An allocator takes new properties only while decommitted.
            outputAllocator->Decommit();
            outputAllocator->SetProperties(&requested, &granted);
            outputAllocator->Commit();
        }
    }
    IMediaSample* out = nullptr;
    hr = PrepareOutputSample(sample, &out);
    if (FAILED(hr)) {
        return E_FAIL;
    }
    // Kept only for a change, which is rare: this runs for every sample.
    std::optional<CMediaType> previousType;
    if (typeChanging) {
        previousType = output->CurrentMediaType();
        // No state lock here: a switch holds it while it waits for the delivery lock we hold.
        output->SetMediaType(&outType);
        filter_->OnOutputTypeChanged(inputType, outType);
        out->SetMediaType(&outType);
    }
    hr = filter_->Transform(sample, out);
    if (hr == S_OK) {
        hr = output->Deliver(out);
        sampleSkipped_ = false;
    } else if (hr == S_FALSE) {
        // S_FALSE from Transform means there is no output for this sample, so upstream is told
        // S_OK and carries on. The quality event goes out once in the pin's lifetime, as
        // qualityChanged_ is not cleared again.
        hr = S_OK;
        sampleSkipped_ = true;
        if (!qualityChanged_) {
            filter_->NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            qualityChanged_ = true;
        }
    }
    if (previousType && (hr != S_OK || sampleSkipped_)) {
        // The sample that carried the new type never went out or was dropped downstream (a flush
        // or a stop came first): the next one carries it again, or it would be read in the old.
        output->SetMediaType(&*previousType);
    }
    // Drops the reference that came with the buffer; without this the pool would run dry.
    out->Release();
    return hr;
}

HRESULT CStreamSwitcherInputPin::PrepareOutputSample(IMediaSample* sample, IMediaSample** out) {
    const AM_SAMPLE2_PROPERTIES& props = m_SampleProps;
    HRESULT hr = GetDeliveryBufferFor(filter_->OutputPin(), props, sampleSkipped_, out);
    if (FAILED(hr)) {
        return hr;
    }
    // When the properties cannot be copied in one go, the code below sets them one by one from the
    // same flags.
    if (CopySample2Properties(props, *out)) {
        if (props.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) {
            sampleSkipped_ = false;
        }
        return S_OK;
    }
    REFERENCE_TIME start = props.tStart;
    REFERENCE_TIME stop = props.tStop;
    if (props.dwSampleFlags & AM_SAMPLE_TIMEVALID) {
        (*out)->SetTime(&start, (props.dwSampleFlags & AM_SAMPLE_STOPVALID) ? &stop : nullptr);
    }
    (*out)->SetSyncPoint((props.dwSampleFlags & AM_SAMPLE_SPLICEPOINT) ? TRUE : FALSE);
    if (props.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) {
        (*out)->SetDiscontinuity(TRUE);
        sampleSkipped_ = false;
    }
    LONGLONG mediaStart = 0;
    LONGLONG mediaEnd = 0;
    if (sample->GetMediaTime(&mediaStart, &mediaEnd) == S_OK) {
        (*out)->SetMediaTime(&mediaStart, &mediaEnd);
    }
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::BeginFlush() {
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (FAILED(hr)) {
        return hr;
    }
    if (IsActive()) {
        filter_->DeliverBeginFlush();
    } else {
        // Frees a thread held in Receive, which then finds the input inactive and returns.
        // EndFlush closes the event again, so later samples are held as before.
        blockEvent_.Set();
    }
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    HRESULT hr = CBaseInputPin::EndFlush();
    if (FAILED(hr)) {
        return hr;
    }
    if (IsActive()) {
        filter_->DeliverEndFlush();
    } else {
        blockEvent_.Reset();
    }
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::EndOfStream() {
    CAutoLock receive(&receiveLock_);
    if (!IsConnected() || !filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // The exchange hands the event to one caller only, so it is signalled once and this end of
    // stream goes no further; the next one is treated normally.
    if (HANDLE event = notifyEvent_.exchange(nullptr)) {
        SetEvent(event);
        return S_OK;
    }
    // An inactive input's end of stream is swallowed: the stream heard has not ended. It must not
    // wait for the delivery lock either, which the active input may hold while downstream blocks.
    if (!IsActive()) {
        return S_OK;
    }
    std::lock_guard delivery(filter_->DeliveryLock());
    return IsActive() ? filter_->DeliverEndOfStream() : S_OK;
}

HRESULT CStreamSwitcherInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                            double rate) {
    if (!IsConnected()) {
        return S_OK;
    }
    CAutoLock receive(&receiveLock_);
    // Stored before the output is looked at, so the pin keeps the segment values even with nothing
    // connected downstream.
    CBasePin::NewSegment(start, stop, rate);
    if (!filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // Downstream pins take new segments from any thread; no delivery lock, so an inactive input
    // never waits behind the active one.
    return filter_->DeliverNewSegment(start, stop, rate);
}

HRESULT CStreamSwitcherInputPin::NotifyEndOfStream(HANDLE event) {
    // A replaced event is signalled so that whoever waits on it is not left hanging. Passing null
    // cancels the request in the same way.
    if (HANDLE previous = notifyEvent_.exchange(event)) {
        SetEvent(previous);
    }
    return S_OK;
}

HRESULT CStreamSwitcherInputPin::DynamicDisconnect() {
    CAutoLock receive(&receiveLock_);
    Disconnect();
    return S_OK;
}
