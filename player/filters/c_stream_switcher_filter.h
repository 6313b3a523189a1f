#pragma once
// A filter with any number of inputs and one output that passes exactly one input, the active
// one, through. IAMStreamSelect lists the inputs (and the audio streams of stream-selecting
// filters upstream of them) and switches between them. The filter always keeps one unconnected
// input. A subclass decides which media types it takes.
//
// Locks: the state lock (filter and pins, connections, state changes, flushes and switches), the
// pins lock (the input list), one receive lock per input (its streaming calls) and the delivery
// lock (whatever reaches the output pin from a streaming thread). When several are taken, the
// order is state lock, receive lock, delivery lock; the pins lock is never held with a receive
// lock. No lock of ours is held while a filter upstream is asked about its streams or file.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"

class CStreamSwitcherInputPin;
class CStreamSwitcherOutputPin;

class CStreamSwitcherFilter : public CBaseFilter, public IAMStreamSelect {
public:
    // *result is E_FAIL when the first input could not be made.
    CStreamSwitcherFilter(IUnknown* outer, HRESULT* result, REFCLSID clsid);
    ~CStreamSwitcherFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // 0 is the output, 1.. the inputs in creation order.
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // Learns what each input connected since the last pause has upstream, then pauses.
    HRESULT Pause() override;

    // IAMStreamSelect, application thread. The entries are worked out without any lock of ours
    // held, since the upstream selectors take their own.
    HRESULT Count(DWORD* count) override;
    HRESULT Info(long index, AM_MEDIA_TYPE** mediaType, DWORD* flags, DWORD* lcid, DWORD* group,
                 LPWSTR* name, IUnknown** object, IUnknown** extra) override;
    // Pauses a running graph, switches, seeks back to where it was and runs it again.
    HRESULT Enable(long index, DWORD flags) override;

    // S_OK for the types every pin of the filter takes.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    // Default: copies the payload, as much as the output buffer holds.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
    virtual CMediaType MakeOutputType(CMediaType type, long* dataLength);
    virtual void OnOutputTypeChanged(const CMediaType& inputType, const CMediaType& outputType);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Any thread; null only while a switch is in progress.
    CStreamSwitcherInputPin* ActiveInput() const { return activeInput_; }
    CStreamSwitcherOutputPin* OutputPin() const { return output_.get(); }
    // Application thread, inside a connection: makes the only connected input active and adds a
    // free input once all are connected.
    HRESULT OnInputConnected(CStreamSwitcherInputPin* pin);
    // Makes pin the active input (null: none), releasing inputs that wait in Receive and
    // flushing what the old input sent downstream.
    void ActivateInput(CStreamSwitcherInputPin* pin);
    std::vector<CStreamSwitcherInputPin*> Inputs();
    std::mutex& DeliveryLock() { return deliveryLock_; }

private:
    struct Entry {
        CStreamSwitcherInputPin* pin;
        ComPtr<IAMStreamSelect> selector;  // empty for a plain entry
        long selectorIndex;
    };
    std::vector<Entry> Entries();
    void LearnUpstream();
    HRESULT AddInput();

    CCritSec stateLock_;
    CCritSec pinsLock_;
    std::mutex deliveryLock_;
    std::vector<std::unique_ptr<CStreamSwitcherInputPin>> inputs_;  // guarded by pinsLock_
    std::atomic<CStreamSwitcherInputPin*> activeInput_{nullptr};
    std::unique_ptr<CStreamSwitcherOutputPin> output_;
};
