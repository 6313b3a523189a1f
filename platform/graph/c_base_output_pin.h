#pragma once
// The base of output pins that push samples to an IMemInputPin: the allocator decision at
// connection, delivery and the downstream calls of end of stream, flush and new segment.

#include <mutex>

#include "platform/graph/c_base_pin.h"

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(const wchar_t* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                   const wchar_t* pinName);
    ~CBaseOutputPin() override;

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Commit and decommit the allocator with the filter's state.
    HRESULT Active() override;
    HRESULT Inactive() override;
    // Output pins take no stream calls.
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return E_UNEXPECTED; }
    HRESULT EndFlush() override { return E_UNEXPECTED; }

    // Sizes the buffers on the allocator chosen for the connection.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    // The downstream pin's allocator when it offers one that takes our sizes, else our own.
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
    virtual HRESULT InitAllocator(IMemAllocator** allocator);

    // Streaming thread. Blocks until a buffer is free; VFW_E_NOT_COMMITTED once stopped.
    virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                      REFERENCE_TIME* stop, DWORD flags);
    // VFW_E_NOT_CONNECTED when unconnected; else the downstream Receive's result.
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Streaming thread, while active: when the buffers are smaller than size, the connection goes
    // on with a new allocator of the same properties and buffers of size bytes (samples still out
    // keep the old one alive). VFW_E_NOT_COMMITTED when the pin is not active.
    HRESULT RenewAllocator(long size);

    // Without a reference; null while unconnected.
    IMemAllocator* Allocator() const { return m_pAllocator; }

protected:
    IMemAllocator* m_pAllocator = nullptr;  // with a reference; replaced by the streaming thread
    // Between RenewAllocator and the state changes: which allocator is committed.
    std::mutex allocatorMutex_;
    bool allocatorActive_ = false;        // guarded by allocatorMutex_
    IMemInputPin* m_pInputPin = nullptr;  // with a reference
};
