#pragma once
// The base of every pin: connection with media-type negotiation, the connection's type, the
// segment last announced, and the hooks a derived pin fills in. The pin's reference count is its
// filter's.

#include <atomic>
#include <string>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_crit_sec.h"
#include "platform/graph/c_media_type.h"
#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class CBasePin : public CUnknown, public IPin, public IQualityControl {
public:
    // lock: the filter's state lock (connections and state changes take it).
    CBasePin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
             const wchar_t* pinName, PIN_DIRECTION dir);
    ~CBasePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    // A pin lives as long as its filter: references to it are references to the filter.
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** e) override;
    HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    HRESULT Notify(IBaseFilter* self, Quality q) override;
    HRESULT SetSink(IQualityControl* sink) override;

    // S_OK when the pin takes the type; anything else refuses it.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    // The position-th preferred type; VFW_S_NO_MORE_ITEMS past the end. Default: none.
    virtual HRESULT GetMediaType(int position, CMediaType* mt);
    virtual HRESULT SetMediaType(const CMediaType* mt);
    // Before a connection is tried: refuses a pin of the same direction.
    virtual HRESULT CheckConnect(IPin* pin);
    // After the connection is made (the peer already holds it); a failure undoes it.
    virtual HRESULT CompleteConnect(IPin* receivePin);
    // Undoes CheckConnect and CompleteConnect.
    virtual HRESULT BreakConnect();
    // The filter leaves (Active) or enters (Inactive) the stopped state; only for connected pins.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    bool IsConnected() const { return m_Connected != nullptr; }
    // Without a reference.
    IPin* GetConnected() const { return m_Connected; }
    bool IsStopped() const { return m_pFilter->IsStopped(); }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    std::wstring Name() const;
    void SetName(const std::wstring& name);
    PIN_DIRECTION Direction() const { return m_dir; }
    int GetMediaTypeVersion() const { return typeVersion_; }
    void IncrementTypeVersion() { ++typeVersion_; }
    // The segment NewSegment announced last. Any thread.
    REFERENCE_TIME CurrentStartTime() const;
    REFERENCE_TIME CurrentStopTime() const;
    double CurrentRate() const;
    // Breaks this end of the connection without the state test.
    HRESULT DisconnectInternal();

protected:
    HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* partial);
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType* mt);
    HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types);

    std::atomic<IPin*> m_Connected{nullptr};  // with a reference; changed under m_pLock
    PIN_DIRECTION m_dir;
    CCritSec* m_pLock;
    CBaseFilter* m_pFilter;
    CMediaType m_mt;  // the connection's type; written under typeMutex_
    // A leaf lock: other filters read our type while they hold their own state lock.
    mutable std::mutex typeMutex_;
    bool m_bCanReconnectWhenActive = false;
    // Several upstream threads may announce segments to one pin (a switcher's inputs do).
    mutable std::mutex segmentMutex_;
    REFERENCE_TIME m_tStart = 0;          // guarded by segmentMutex_
    REFERENCE_TIME m_tStop = 0;           // guarded by segmentMutex_
    double m_dRate = 1.0;                 // guarded by segmentMutex_
    IQualityControl* m_pQSink = nullptr;  // no reference

private:
    mutable std::mutex nameMutex_;
    std::wstring name_;  // guarded by nameMutex_
    std::atomic<int> typeVersion_{1};
};
