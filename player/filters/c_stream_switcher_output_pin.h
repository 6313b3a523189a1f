#pragma once
// The switcher's single output: it offers the active input's upstream types, sizes its buffers
// from the active input's allocator, and seeks through every connected input.

#include "platform/graph/c_base_output_pin.h"
#include "platform/graph/com_ptr.h"

class CStreamSwitcherFilter;
class CStreamSwitcherPassThru;

class CStreamSwitcherOutputPin : public CBaseOutputPin {
public:
    CStreamSwitcherOutputPin(CStreamSwitcherFilter* filter, HRESULT* result);
    ~CStreamSwitcherOutputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Notify(IBaseFilter* self, Quality q) override;

    // S_FALSE unless the active input could take the type upstream; then its upstream verdict.
    HRESULT UpstreamAccepts(const AM_MEDIA_TYPE* mt);
    // The downstream pin's IPinConnection; empty when it has none.
    ComPtr<IPinConnection> DownstreamConnection() const { return downstreamConnection_; }

private:
    CStreamSwitcherFilter* filter_;
    CStreamSwitcherPassThru* seekingPassThru_ = nullptr;  // owned, made on the first request
    ComPtr<IPinConnection> downstreamConnection_;
};
