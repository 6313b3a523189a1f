#pragma once
// One input of the stream switcher. Only the active input passes its samples to the output; an
// inactive one refuses them at once or, when its upstream chain cannot cope with refusals, holds
// them on its block event until a switch, flush, stop or disconnect releases it.

#include <atomic>
#include <mutex>

#include "platform/graph/c_am_event.h"
#include "platform/graph/c_base_input_pin.h"
#include "platform/graph/com_ptr.h"
#include "player/filters/c_stream_switcher_allocator.h"
#include "player/filters/i_stream_switcher_input_pin.h"

class CStreamSwitcherFilter;

class CStreamSwitcherInputPin : public CBaseInputPin,
                                public IPinConnection,
                                public IStreamSwitcherInputPin {
public:
    CStreamSwitcherInputPin(CStreamSwitcherFilter* filter, HRESULT* result, const wchar_t* name);
    ~CStreamSwitcherInputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    // Upstream streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // IPinConnection
    HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT NotifyEndOfStream(HANDLE event) override;
    HRESULT IsEndPin() override { return S_OK; }
    HRESULT DynamicDisconnect() override;

    // IStreamSwitcherInputPin
    bool IsActive() override;

    // Names the input after its upstream chain, finds the chain's audio stream selector and whether
    // the chain copes with held samples, once after each connection. Any thread that holds no lock
    // of a filter in the graph (the graph's own lock aside); a connection calls it never.
    void LearnUpstream();
    // The upstream selector that lists audio streams, as last learned; empty when none.
    ComPtr<IAMStreamSelect> StreamSelector() const;
    bool UsingOwnAllocator() const { return usingOwnAllocator_; }
    bool CanBlock() const { return canBlock_; }
    CStreamSwitcherAllocator* OwnAllocator() { return &allocator_; }
    // Without a reference; null until an allocator is chosen.
    IMemAllocator* CurrentAllocator() const { return m_pAllocator; }
    CAMEvent& BlockEvent() { return blockEvent_; }

private:
    HRESULT DownstreamAccepts(const AM_MEDIA_TYPE* mt);
    void NameFromUpstream();
    HRESULT PrepareOutputSample(IMediaSample* sample, IMediaSample** out);
    HRESULT Refusal() const { return canBlock_ ? S_FALSE : E_FAIL; }

    CStreamSwitcherFilter* filter_;
    CStreamSwitcherAllocator allocator_;
    bool sampleSkipped_ = false;   // streaming thread
    bool qualityChanged_ = false;  // streaming thread
    bool usingOwnAllocator_ = false;
    CAMEvent blockEvent_{true, false};
    std::atomic<bool> canBlock_{false};
    std::atomic<HANDLE> notifyEvent_{nullptr};
    std::atomic<bool> upstreamKnown_{true};   // false from a connection until LearnUpstream
    mutable std::mutex upstreamMutex_;        // held while the chain is asked
    ComPtr<IAMStreamSelect> streamSelector_;  // guarded by upstreamMutex_
    CCritSec receiveLock_;
};
