/*
 * Carries a filter's state changes to its connected pins and ties the filter to its graph. Pause
 * takes the pins from stopped to active, Run goes through Pause when the filter is stopped and
 * then starts the pins, and Stop makes them inactive. These three work under the state lock shared
 * with the pins, while m_State is atomic and can be read without it. Events and reconnection
 * requests travel the other way, through the unreferenced graph and sink pointers that
 * JoinFilterGraph stores.
 */
#include "platform/graph/c_base_filter.h"

#include <cstring>

#include "platform/graph/c_base_pin.h"
#include "platform/graph/c_enum_pins.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"

CBaseFilter::CBaseFilter(const wchar_t* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid,
                         HRESULT* result)
    : CUnknown(name, outer), m_clsid(clsid), m_pLock(lock) {
    if (result) {
        *result = S_OK;
    }
}

CBaseFilter::~CBaseFilter() {
    if (m_pClock) {
        m_pClock->Release();
    }
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist) {
        return GetInterface(static_cast<IBaseFilter*>(this), out);
    }
    if (iid == IID_IAMovieSetup) {
        return GetInterface(static_cast<IAMovieSetup*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop() {
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Inactive();
                // The first failure is kept and the loop goes on, so one failing pin does not
                // leave the later ones active.
                if (FAILED(hr) && SUCCEEDED(result)) {
                    result = hr;
                }
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause() {
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Active();
                if (FAILED(hr)) {
                    return hr;
                }
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
    CAutoLock lock(m_pLock);
    m_tStart = start;
    if (m_State == State_Stopped) {
        // Pause enters m_pLock a second time on this thread, so the lock has to allow nested
        // entry.
        HRESULT hr = Pause();
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Run(start);
                if (FAILED(hr)) {
                    return hr;
                }
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// Neither takes the lock nor waits: m_State is stored after the pins have been called, so during a
// change the state reached before it is reported.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) {
        return E_POINTER;
    }
    *state = m_State;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    CAutoLock lock(m_pLock);
    // The new clock gains its reference before the old one loses its own, so setting the same
    // clock again cannot destroy it.
    if (clock) {
        clock->AddRef();
    }
    if (m_pClock) {
        m_pClock->Release();
    }
    m_pClock = clock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    *clock = m_pClock;
    if (m_pClock) {
        m_pClock->AddRef();
    }
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** e) {
    if (!e) {
        return E_POINTER;
    }
    *e = new CEnumPins(this);
    (*e)->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin) {
        return E_POINTER;
    }
    *pin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* p = GetPin(i);
        // The id of a pin is its name, as CBasePin::QueryId returns it; of two pins with the same
        // name the first is found.
        if (p && p->Name() == id) {
            *pin = p;
            p->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);
    std::memset(info->achName, 0, sizeof info->achName);
    // Copies one character less than the array holds, so the zero fill above ends even a truncated
    // name.
    m_pName.copy(info->achName, MAX_FILTER_NAME - 1);
    info->pGraph = m_pGraph;
    if (info->pGraph) {
        info->pGraph->AddRef();
    }
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CAutoLock lock(m_pLock);
    m_pGraph = graph;
    // Cleared first, so a graph without IMediaEventSink does not leave the former graph's sink in
    // place.
    m_pSink = nullptr;
    if (graph) {
        // The graph outlives its membership, so the sink is kept without a reference.
        ComPtr<IMediaEventSink> sink = QueryAs<IMediaEventSink>(graph);
        m_pSink = sink.Get();
    }
    m_pName = name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    // Loaded once, because JoinFilterGraph may clear m_pSink on another thread between the test
    // and the call.
    IMediaEventSink* sink = m_pSink;
    if (!sink) {
        return E_NOTIMPL;
    }
    if (code == EC_COMPLETE) {
        param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    }
    return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* mt) {
    IFilterGraph* graph = m_pGraph;
    if (!graph) {
        return E_NOINTERFACE;
    }
    // IFilterGraph2 can be given a type; the plain Reconnect below drops mt.
    if (ComPtr<IFilterGraph2> graph2 = QueryAs<IFilterGraph2>(graph)) {
        return graph2->ReconnectEx(pin, mt);
    }
    return graph->Reconnect(pin);
}
