/*
 * Negotiates and keeps the connection between two pins. Connect works through AgreeMediaType and
 * TryMediaTypes to AttemptConnection, which calls ReceiveConnection on the other pin; both sides
 * run CheckConnect, CheckMediaType, SetMediaType and CompleteConnect in that order, and
 * BreakConnect undoes a failed attempt. Connection changes happen under m_pLock, while the name,
 * media type and segment have small mutexes of their own. m_Connected is atomic and holds a
 * reference to the peer.
 */
#include "platform/graph/c_base_pin.h"

#include <cassert>
#include <cstring>

#include "platform/graph/c_enum_media_types.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"

CBasePin::CBasePin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                   const wchar_t* pinName, PIN_DIRECTION dir)
    : CUnknown(objectName, nullptr), m_dir(dir), m_pLock(lock), m_pFilter(filter),
      name_(pinName ? pinName : L"") {
    (void)result;
}

CBasePin::~CBasePin() {
    if (IPin* connected = m_Connected.exchange(nullptr)) {
        connected->Release();
    }
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IPin) {
        return GetInterface(static_cast<IPin*>(this), out);
    }
    if (iid == IID_IQualityControl) {
        return GetInterface(static_cast<IQualityControl*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

// A pin has no lifetime of its own: references to it count on the filter, so a peer holding this
// pin keeps the whole filter alive.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }

ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

std::wstring CBasePin::Name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void CBasePin::SetName(const std::wstring& name) {
    std::lock_guard lock(nameMutex_);
    name_ = name;
}

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
    if (!receivePin) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    if (m_Connected) {
        return VFW_E_ALREADY_CONNECTED;
    }
    if (!IsStopped() && !m_bCanReconnectWhenActive) {
        return VFW_E_NOT_STOPPED;
    }
    if (mt) {
        CMediaType partial(*mt);
        return AgreeMediaType(receivePin, &partial);
    }
    return AgreeMediaType(receivePin, nullptr);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* partial) {
    // A complete type gets one attempt and no search; null or a partial type goes through the
    // enumerations below.
    if (partial && !partial->IsPartiallySpecified()) {
        return AttemptConnection(receivePin, partial);
    }
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    // The receiving pin's types first, then our own.
    for (int round = 0; round < 2; ++round) {
        ComPtr<IEnumMediaTypes> types;
        HRESULT hr = round == 0 ? receivePin->EnumMediaTypes(types.Out())
                                : EnumMediaTypes(types.Out());
        if (FAILED(hr) || !types) {
            continue;
        }
        hr = TryMediaTypes(receivePin, partial, types.Get());
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
        // A more telling error outlives the general one: VFW_E_NO_ALLOCATOR from the first round
        // and VFW_E_NO_ACCEPTABLE_TYPES from the second return VFW_E_NO_ALLOCATOR.
        if (hr != VFW_E_NO_ACCEPTABLE_TYPES) {
            last = hr;
        }
    }
    return last;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial,
                                IEnumMediaTypes* types) {
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* next = nullptr;
        ULONG fetched = 0;
        if (types->Next(1, &next, &fetched) != S_OK || fetched != 1) {
            return last;
        }
        CMediaType mt(*next);
        DeleteMediaType(next);
        if (partial && !mt.MatchesPartial(partial)) {
            continue;
        }
        HRESULT hr = AttemptConnection(receivePin, &mt);
        if (SUCCEEDED(hr)) {
            return hr;
        }
        // These three are ordinary refusals of one type and do not replace an earlier, more
        // specific error.
        if (hr != E_FAIL && hr != E_INVALIDARG && hr != VFW_E_TYPE_NOT_ACCEPTED) {
            last = hr;
        }
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* mt) {
    assert(m_pLock->HeldByThisThread());
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        // CheckConnect may acquire things, as CBaseOutputPin does with the peer's IMemInputPin, so
        // each failing exit from here on runs BreakConnect.
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(mt);
    if (hr != S_OK) {
        BreakConnect();
        // CheckMediaType may refuse with a success code such as S_FALSE, which has to become an
        // error here or the caller would take the pins for connected.
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    receivePin->AddRef();
    // Set before the calls below so that they, and a peer calling back, already find the pin
    // connected.
    m_Connected = receivePin;
    hr = SetMediaType(mt);
    if (SUCCEEDED(hr)) {
        hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), mt);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr)) {
                return hr;
            }
            // The peer finished its side in ReceiveConnection, so it must be told to let go; a
            // ReceiveConnection that failed has undone its own side.
            receivePin->Disconnect();
        }
    }
    // Null is swapped in before the release, so m_Connected does not hold a pointer whose
    // reference is gone.
    m_Connected.exchange(nullptr)->Release();
    BreakConnect();
    return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
    if (!connector || !mt) {
        return E_POINTER;
    }
    // AttemptConnection calls this while the connecting pin's lock is held, so the locks are taken
    // in the order connector, then receiver.
    CAutoLock lock(m_pLock);
    if (m_Connected) {
        return VFW_E_ALREADY_CONNECTED;
    }
    if (!IsStopped() && !m_bCanReconnectWhenActive) {
        return VFW_E_NOT_STOPPED;
    }
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType type(*mt);
    hr = CheckMediaType(&type);
    if (hr != S_OK) {
        BreakConnect();
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    }
    connector->AddRef();
    m_Connected = connector;
    hr = SetMediaType(&type);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(connector);
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
    }
    m_Connected.exchange(nullptr)->Release();
    BreakConnect();
    return hr;
}

HRESULT CBasePin::Disconnect() {
    CAutoLock lock(m_pLock);
    if (!IsStopped() && !m_bCanReconnectWhenActive) {
        return VFW_E_NOT_STOPPED;
    }
    return DisconnectInternal();
}

// Drops this side alone; the peer keeps its reference until it is disconnected too. Skips the
// stopped test that Disconnect makes.
HRESULT CBasePin::DisconnectInternal() {
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        return S_FALSE;
    }
    // Here m_Connected is still set, whereas after a failed attempt it is already null, so
    // overrides of BreakConnect have to cope with both.
    HRESULT hr = BreakConnect();
    if (FAILED(hr)) {
        return hr;
    }
    m_Connected.exchange(nullptr)->Release();
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
    if (!pin) {
        return E_POINTER;
    }
    IPin* connected = m_Connected;
    *pin = connected;
    if (!connected) {
        return VFW_E_NOT_CONNECTED;
    }
    connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
    if (!mt) {
        return E_POINTER;
    }
    // m_mt keeps the type of the last connection, so m_Connected decides whether there is one to
    // report.
    if (!m_Connected) {
        *mt = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    std::lock_guard lock(typeMutex_);
    return CopyMediaType(mt, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) {
        return E_POINTER;
    }
    info->pFilter = m_pFilter;
    m_pFilter->AddRef();
    info->dir = m_dir;
    std::memset(info->achName, 0, sizeof info->achName);
    Name().copy(info->achName, MAX_PIN_NAME - 1);
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir) {
    if (!dir) {
        return E_POINTER;
    }
    *dir = m_dir;
    return S_OK;
}

// The id is the name, which CBaseFilter::FindPin compares, so SetName changes the id as well.
HRESULT CBasePin::QueryId(LPWSTR* id) {
    if (!id) {
        return E_POINTER;
    }
    *id = TaskMemString(Name());
    return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* mt) {
    if (!mt) {
        return E_POINTER;
    }
    CMediaType type(*mt);
    return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** e) {
    if (!e) {
        return E_POINTER;
    }
    *e = new CEnumMediaTypes(this);
    (*e)->AddRef();
    return S_OK;
}

REFERENCE_TIME CBasePin::CurrentStartTime() const {
    std::lock_guard lock(segmentMutex_);
    return m_tStart;
}

REFERENCE_TIME CBasePin::CurrentStopTime() const {
    std::lock_guard lock(segmentMutex_);
    return m_tStop;
}

double CBasePin::CurrentRate() const {
    std::lock_guard lock(segmentMutex_);
    return m_dRate;
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // The three values change together, but the getters lock separately, so a caller reading them
    // one by one may mix two segments.
    std::lock_guard lock(segmentMutex_);
    m_tStart = start;
    m_tStop = stop;
    m_dRate = rate;
    return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT CBasePin::SetSink(IQualityControl* sink) {
    m_pQSink = sink;
    return S_OK;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::SetMediaType(const CMediaType* mt) {
    // Lets ConnectionMediaType copy m_mt on another thread without seeing it half replaced.
    std::lock_guard lock(typeMutex_);
    return m_mt.Set(*mt);
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
    PIN_DIRECTION dir;
    HRESULT hr = pin->QueryDirection(&dir);
    if (FAILED(hr)) {
        return hr;
    }
    return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

HRESULT CBasePin::BreakConnect() { return S_OK; }
