#pragma once
// The output of a CTransformFilter: types and buffer sizes come from the filter; seeking passes
// through to the pin upstream of the filter's input.

#include "platform/graph/c_base_output_pin.h"
#include "platform/graph/c_pos_pass_thru.h"

class CTransformFilter;

class CTransformOutputPin : public CBaseOutputPin {
public:
    CTransformOutputPin(const wchar_t* objectName, CTransformFilter* filter, HRESULT* result,
                        const wchar_t* name);
    ~CTransformOutputPin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

private:
    CTransformFilter* filter_;
    CPosPassThru* position_ = nullptr;  // owned, made on the first request
};
