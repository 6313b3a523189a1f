#pragma once
// The base of input pins that take samples through IMemInputPin: a default allocator, the checks
// every Receive starts with, and the flushing flag.

#include <atomic>

#include "platform/graph/c_base_pin.h"

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                  const wchar_t* pinName);
    ~CBaseInputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // A CMemAllocator of our own when none was chosen yet.
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    // The checks: S_FALSE while flushing, VFW_E_WRONG_STATE while stopped, VFW_E_RUNTIME_ERROR
    // after an error; records the sample's properties; refuses a type change the pin does not take.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
    HRESULT ReceiveCanBlock() override { return S_OK; }

    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT Inactive() override;
    HRESULT BreakConnect() override;
    HRESULT CheckConnect(IPin* pin) override;

    // Passes a quality message to the upstream pin. VFW_E_NOT_FOUND without one.
    HRESULT PassNotify(const Quality& q);
    bool IsFlushing() const { return m_bFlushing; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // Streaming thread: the properties of the sample Receive checked last.
    const AM_SAMPLE2_PROPERTIES& SampleProps() const { return m_SampleProps; }

protected:
    // VFW_E_NOT_CONNECTED, S_FALSE while flushing, VFW_E_WRONG_STATE while stopped.
    HRESULT CheckStreaming();

    IMemAllocator* m_pAllocator = nullptr;  // with a reference
    bool m_bReadOnly = false;
    std::atomic<bool> m_bFlushing{false};
    std::atomic<bool> m_bRunTimeError{false};
    AM_SAMPLE2_PROPERTIES m_SampleProps{};
};
