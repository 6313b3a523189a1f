/*
 * Stands between the downstream pin and whichever input is active, answering type, buffer and
 * quality requests from that input's upstream side. Each such call fetches ActiveInput() afresh,
 * so answers can differ after a switch, and each copes with a null or unconnected input before
 * using it. DecideBufferSize sets the first pool, which the input's Receive may enlarge later.
 * Seeking requests go to a helper object made on demand.
 */
#include "player/filters/c_stream_switcher_output_pin.h"

#include "player/filters/c_stream_switcher_filter.h"
#include "player/filters/c_stream_switcher_input_pin.h"
#include "player/filters/c_stream_switcher_pass_thru.h"

CStreamSwitcherOutputPin::CStreamSwitcherOutputPin(CStreamSwitcherFilter* filter, HRESULT* result)
    : CBaseOutputPin(L"stream switcher output", filter, filter->StateLock(), result, L"Out"),
      filter_(filter) {}

CStreamSwitcherOutputPin::~CStreamSwitcherOutputPin() { delete seekingPassThru_; }

HRESULT CStreamSwitcherOutputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
        if (!seekingPassThru_) {
            HRESULT hr = S_OK;
            seekingPassThru_ = new (std::nothrow) CStreamSwitcherPassThru(
                static_cast<IUnknown*>(static_cast<IPin*>(this)), &hr, filter_);
            if (!seekingPassThru_) {
                return E_OUTOFMEMORY;
            }
        }
        // The helper has this pin as its outer object, so a plain QueryInterface on it would come
        // straight back here. The non-delegating call asks the helper itself.
        return seekingPassThru_->NonDelegatingQueryInterface(iid, out);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, out);
}

HRESULT CStreamSwitcherOutputPin::CheckMediaType(const CMediaType* mt) {
    return filter_->CheckMediaType(mt);
}

HRESULT CStreamSwitcherOutputPin::UpstreamAccepts(const AM_MEDIA_TYPE* mt) {
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active || !active->IsConnected()) {
        return S_FALSE;
    }
    // When upstream fills buffers from another allocator, just the type already in use passes this
    // test. Any other type is answered with S_FALSE and upstream is not asked.
    if (!active->UsingOwnAllocator() && CMediaType(*mt) != active->CurrentMediaType()) {
        return S_FALSE;
    }
    IPin* upstream = active->GetConnected();
    // QueryAccept may say no with S_FALSE, which is a success code, so anything but S_OK is turned
    // into a real error.
    return upstream && upstream->QueryAccept(mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CStreamSwitcherOutputPin::QueryAccept(const AM_MEDIA_TYPE* mt) {
    HRESULT hr = CBaseOutputPin::QueryAccept(mt);
    return hr == S_OK ? UpstreamAccepts(mt) : hr;
}

HRESULT CStreamSwitcherOutputPin::GetMediaType(int position, CMediaType* mt) {
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active || !active->IsConnected()) {
        return E_UNEXPECTED;
    }
    if (position < 0) {
        return E_INVALIDARG;
    }
    ComPtr<IEnumMediaTypes> types;
    if (FAILED(active->GetConnected()->EnumMediaTypes(types.Out())) || !types) {
        return VFW_S_NO_MORE_ITEMS;
    }
    // Position 2 skips two types and the Next below returns the third. Skip gives S_FALSE when the
    // list is shorter, which ends the enumeration.
    if (position > 0 && types->Skip(static_cast<ULONG>(position)) != S_OK) {
        return VFW_S_NO_MORE_ITEMS;
    }
    AM_MEDIA_TYPE* next = nullptr;
    ULONG fetched = 0;
    if (types->Next(1, &next, &fetched) != S_OK || fetched != 1 || !next) {
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = *next;
    DeleteMediaType(next);
    return S_OK;
}

HRESULT CStreamSwitcherOutputPin::DecideBufferSize(IMemAllocator* allocator,
                                                   ALLOCATOR_PROPERTIES* props) {
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active || !active->IsConnected()) {
        return E_UNEXPECTED;
    }
    ComPtr<IMemAllocator> inputAllocator;
    if (FAILED(active->GetAllocator(inputAllocator.Out())) || !inputAllocator) {
        return E_UNEXPECTED;
    }
    // The input allocator's figures replace whatever props held on entry.
    HRESULT hr = inputAllocator->GetProperties(props);
    if (FAILED(hr)) {
        return hr;
    }
    // Audio gets at least 8 buffers, the same floor Receive applies: an input pool of 3 buffers of
    // 4096 bytes leads to a request for 8 of 4096.
    if (props->cBuffers < 8 && active->CurrentMediaType().majortype == MEDIATYPE_Audio) {
        props->cBuffers = 8;
    }
    if (props->cbAlign <= 0) {
        props->cbAlign = 1;
    }
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr)) {
        return hr;
    }
    // An allocator may succeed and still grant less than was asked, so the granted figures decide.
    return actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

// The connection stands as it is when the agreed type equals the one above the active input, or
// when there is no connected active input to compare with. Otherwise the input side has to move to
// m_mt, and if its upstream refuses, this connection fails.
HRESULT CStreamSwitcherOutputPin::CompleteConnect(IPin* receivePin) {
    downstreamConnection_ = QueryAs<IPinConnection>(receivePin);
    HRESULT hr = CBaseOutputPin::CompleteConnect(receivePin);
    if (FAILED(hr)) {
        return hr;
    }
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active || !active->IsConnected()) {
        return hr;
    }
    IPin* upstream = active->GetConnected();
    AM_MEDIA_TYPE upstreamType{};
    if (FAILED(upstream->ConnectionMediaType(&upstreamType))) {
        return hr;
    }
    CMediaType current(upstreamType);
    // The format block in upstreamType belongs to this caller, and current holds its own copy.
    FreeMediaType(upstreamType);
    if (current == m_mt) {
        return hr;
    }
    if (upstream->QueryAccept(&m_mt) == S_OK) {
        // The active input's upstream side follows the type the output settled on.
        return filter_->ReconnectPin(upstream, &m_mt);
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CStreamSwitcherOutputPin::BreakConnect() {
    downstreamConnection_.Reset();
    return CBaseOutputPin::BreakConnect();
}

HRESULT CStreamSwitcherOutputPin::Notify(IBaseFilter*, Quality q) {
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active || !active->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // Quality messages go to the filter feeding the active input, since its samples are the ones
    // downstream receives.
    return active->PassNotify(q);
}
