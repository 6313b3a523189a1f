/*
 * Chooses an allocator when a connection is made and pushes samples to the downstream pin.
 * CheckConnect fetches the peer's IMemInputPin, CompleteConnect runs DecideAllocator on it, and
 * BreakConnect gives both back. Active commits the allocator before streaming, after which
 * GetDeliveryBuffer hands out buffers and Deliver passes them on through IMemInputPin, while end
 * of stream, flush and segment calls go to the connected IPin. Inactive decommits.
 */
#include "platform/graph/c_base_output_pin.h"

#include <cassert>

#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/com_ptr.h"

CBaseOutputPin::CBaseOutputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock,
                               HRESULT* result, const wchar_t* pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_OUTPUT) {}

// In a destructor the call reaches this class's BreakConnect, not an override in a derived pin.
CBaseOutputPin::~CBaseOutputPin() { BreakConnect(); }

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) {
        return hr;
    }
    // CheckConnect runs anew for each media type tried, so an interface kept from an earlier try
    // is released first.
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
    return FAILED(hr) ? E_NOINTERFACE : S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::BreakConnect() {
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    if (!pin) {
        return E_POINTER;
    }
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    ALLOCATOR_PROPERTIES props{};
    // The result is ignored: a pin that answers E_NOTIMPL leaves the zeros, and the alignment is
    // then raised to 1.
    pin->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0) {
        props.cbAlign = 1;
    }
    // First choice is the peer's allocator; a failure in offering, sizing or announcing it leads
    // to one of our own below.
    HRESULT hr = pin->GetAllocator(allocator);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr)) {
            hr = pin->NotifyAllocator(*allocator, FALSE);
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
        }
    }
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    hr = InitAllocator(allocator);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr)) {
            hr = pin->NotifyAllocator(*allocator, FALSE);
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
        }
    }
    // A failed decision leaves null in the caller's pointer, so BreakConnect has nothing stale to
    // release.
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    return hr;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) {
    return CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator,
                                         reinterpret_cast<void**>(allocator));
}

HRESULT CBaseOutputPin::Active() {
    assert(IsConnected());
    std::lock_guard lock(allocatorMutex_);
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    HRESULT hr = m_pAllocator->Commit();
    // RenewAllocator commits a new allocator only while this is true, so it cannot commit one
    // after Inactive has run.
    allocatorActive_ = SUCCEEDED(hr);
    return hr;
}

HRESULT CBaseOutputPin::Inactive() {
    assert(IsConnected());
    std::lock_guard lock(allocatorMutex_);
    allocatorActive_ = false;
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    return m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::RenewAllocator(long size) {
    std::lock_guard lock(allocatorMutex_);
    if (!allocatorActive_ || !m_pAllocator) {
        return VFW_E_NOT_COMMITTED;
    }
    ALLOCATOR_PROPERTIES props{};
    HRESULT hr = m_pAllocator->GetProperties(&props);
    // Buffers that are large enough stay: with 4096 bytes and a size of 4000 this returns success
    // and changes nothing.
    if (FAILED(hr) || props.cbBuffer >= size) {
        return hr;
    }
    props.cbBuffer = size;
    IMemAllocator* fresh = nullptr;
    hr = InitAllocator(&fresh);
    if (FAILED(hr)) {
        return hr;
    }
    ALLOCATOR_PROPERTIES actual{};
    hr = fresh->SetProperties(&props, &actual);
    if (SUCCEEDED(hr) && actual.cbBuffer < size) {
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        hr = fresh->Commit();
    }
    if (FAILED(hr)) {
        fresh->Release();
        return hr;
    }
    // The old allocator goes only once the new one is committed, so a failure above leaves the old
    // one in use.
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = fresh;
    return S_OK;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                          REFERENCE_TIME* stop, DWORD flags) {
    // allocatorMutex_ is not held here: GetBuffer can block until a buffer is free, and Inactive
    // needs the mutex for the Decommit that ends such a wait.
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
    if (!m_pInputPin) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
    IPin* connected = GetConnected();
    return connected ? connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
    IPin* connected = GetConnected();
    return connected ? connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
    IPin* connected = GetConnected();
    return connected ? connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    IPin* connected = GetConnected();
    return connected ? connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}
