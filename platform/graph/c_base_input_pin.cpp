/*
 * Receives samples for a filter and keeps the allocator agreed with the upstream pin. While
 * connecting, the upstream pin asks GetAllocator for an allocator and settles the choice with
 * NotifyAllocator. While streaming, Receive runs CheckStreaming, fills m_SampleProps and vets a
 * type change, so a derived pin calls it first and goes on only with S_OK. BeginFlush, EndFlush
 * and Inactive switch the flags that CheckStreaming reads.
 */
#include "platform/graph/c_base_input_pin.h"

#include <cassert>

#include "platform/graph/c_mem_allocator.h"
#include "platform/graph/com_ptr.h"

CBaseInputPin::CBaseInputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock,
                             HRESULT* result, const wchar_t* pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
    if (m_pAllocator) {
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMemInputPin) {
        return GetInterface(static_cast<IMemInputPin*>(this), out);
    }
    return CBasePin::NonDelegatingQueryInterface(iid, out);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    // Created on the first request and kept: m_pAllocator holds one reference, the caller gets
    // another.
    if (!m_pAllocator) {
        HRESULT hr = CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator,
                                                   reinterpret_cast<void**>(&m_pAllocator));
        if (FAILED(hr)) {
            return hr;
        }
    }
    *allocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
    if (!allocator) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    // Referenced before the old one is released, since the upstream pin may hand back the very
    // allocator GetAllocator gave it.
    allocator->AddRef();
    if (m_pAllocator) {
        m_pAllocator->Release();
    }
    m_pAllocator = allocator;
    m_bReadOnly = readOnly != FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::CheckStreaming() {
    if (!IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // Flushing is tested before the stopped state, so a pin that is both answers S_FALSE. That is
    // a success code, which is why Receive compares with S_OK instead of using FAILED.
    if (m_bFlushing) {
        return S_FALSE;
    }
    if (IsStopped()) {
        return VFW_E_WRONG_STATE;
    }
    if (m_bRunTimeError) {
        return VFW_E_RUNTIME_ERROR;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
    if (!sample) {
        return E_POINTER;
    }
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) {
        return hr;
    }
    if (ComPtr<IMediaSample2> sample2 = QueryAs<IMediaSample2>(sample)) {
        hr = sample2->GetProperties(sizeof m_SampleProps, reinterpret_cast<BYTE*>(&m_SampleProps));
        if (FAILED(hr)) {
            return hr;
        }
    } else {
        // A sample without IMediaSample2 has the same record put together from its single getters,
        // so the code below and SampleProps need not tell the two apart.
        AM_SAMPLE2_PROPERTIES& p = m_SampleProps;
        p = AM_SAMPLE2_PROPERTIES{};
        p.cbData = sizeof p;
        hr = sample->GetTime(&p.tStart, &p.tStop);
        if (SUCCEEDED(hr)) {
            p.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
            // S_OK means both times are valid; another success code means that only the start is.
            if (hr == S_OK) {
                p.dwSampleFlags |= AM_SAMPLE_STOPVALID;
            }
        }
        if (sample->IsSyncPoint() == S_OK) {
            p.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
        }
        if (sample->IsPreroll() == S_OK) {
            p.dwSampleFlags |= AM_SAMPLE_PREROLL;
        }
        if (sample->IsDiscontinuity() == S_OK) {
            p.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
        }
        AM_MEDIA_TYPE* type = nullptr;
        if (sample->GetMediaType(&type) == S_OK) {
            p.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
            DeleteMediaType(type);
        }
        p.lActual = sample->GetActualDataLength();
        p.cbBuffer = sample->GetSize();
        sample->GetPointer(&p.pbBuffer);
        p.dwStreamId = AM_STREAM_MEDIA;
    }
    if (m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) {
        AM_MEDIA_TYPE* type = nullptr;
        if (sample->GetMediaType(&type) == S_OK && type) {
            CMediaType changed(*type);
            DeleteMediaType(type);
            // Only checks the new type: an accepted one is not stored with SetMediaType here.
            if (CheckMediaType(&changed) != S_OK) {
                // The stream cannot go on in a type we refuse: stop it and tell the graph.
                m_bRunTimeError = true;
                // The error flag is already set, so later samples are refused by CheckStreaming
                // until EndFlush or Inactive clears it.
                EndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
                return VFW_E_INVALIDMEDIATYPE;
            }
        }
    }
    return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
    if (!samples || !processed) {
        return E_POINTER;
    }
    *processed = 0;
    HRESULT hr = S_OK;
    while (*processed < count) {
        hr = Receive(samples[*processed]);
        // S_FALSE ends the batch too. With five samples and S_FALSE for the third, processed is 2
        // and S_FALSE is returned.
        if (hr != S_OK) {
            break;
        }
        ++*processed;
    }
    return hr;
}

HRESULT CBaseInputPin::BeginFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    m_bFlushing = false;
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
    assert(IsConnected());
    // Both flags are cleared so that the next run starts without a flush or error left from this
    // one.
    m_bRunTimeError = false;
    m_bFlushing = false;
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    return m_pAllocator->Decommit();
}

HRESULT CBaseInputPin::BreakConnect() {
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::CheckConnect(IPin* pin) { return CBasePin::CheckConnect(pin); }

HRESULT CBaseInputPin::PassNotify(const Quality& q) {
    IPin* connected = GetConnected();
    if (!connected) {
        return VFW_E_NOT_FOUND;
    }
    ComPtr<IQualityControl> upstream = QueryAs<IQualityControl>(connected);
    if (!upstream) {
        return VFW_E_NOT_FOUND;
    }
    // The filter, not this pin, is named as the sender.
    return upstream->Notify(m_pFilter, q);
}
