#pragma once
// The base of every filter: state changes that reach the connected pins, membership of a graph,
// the sync source, pin enumeration and events to the graph.

#include <atomic>
#include <string>

#include "platform/graph/c_crit_sec.h"
#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
public:
    // lock: the filter's state lock, owned by the derived class and shared with its pins.
    CBaseFilter(const wchar_t* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid,
                HRESULT* result = nullptr);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT GetClassID(CLSID* clsid) override;
    // Stop, Pause and Run hold the state lock and call Active/Inactive/Run of connected pins.
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT EnumPins(IEnumPins** e) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* info) override;
    HRESULT Register() override { return S_FALSE; }
    HRESULT Unregister() override { return S_FALSE; }

    // Pins by index, without a reference; null beyond the count.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    // Changes whenever pins are added or removed, so open enumerators resynchronise.
    int GetPinVersion() const { return pinVersion_; }
    void IncrementPinVersion() { ++pinVersion_; }

    // Queues an event at the graph (E_NOTIMPL outside a graph). EC_COMPLETE carries this filter as
    // its second parameter. Any thread.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
    // Has the graph reconnect pin with type mt (null: the pin's own choice).
    HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* mt);

    // Without a reference; null outside a graph.
    IFilterGraph* GetFilterGraph() const { return m_pGraph; }
    bool IsStopped() const { return m_State == State_Stopped; }
    bool IsActive() const { return m_State != State_Stopped; }
    FILTER_STATE State() const { return m_State; }
    const std::wstring& Name() const { return m_pName; }
    CCritSec* StateLock() const { return m_pLock; }

protected:
    std::atomic<FILTER_STATE> m_State{State_Stopped};
    IReferenceClock* m_pClock = nullptr;  // with a reference; guarded by m_pLock
    REFERENCE_TIME m_tStart = 0;          // guarded by m_pLock
    CLSID m_clsid;
    CCritSec* m_pLock;
    std::wstring m_pName;                            // guarded by m_pLock
    std::atomic<IFilterGraph*> m_pGraph{nullptr};    // no reference: the graph holds us
    std::atomic<IMediaEventSink*> m_pSink{nullptr};  // no reference, the graph's

private:
    std::atomic<int> pinVersion_{1};
};
