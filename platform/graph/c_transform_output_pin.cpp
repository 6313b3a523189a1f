/*
 * Negotiates the output side of a transform's connection by asking the filter and, for most steps,
 * chaining to the base pin. What can be offered depends on what comes in, so type checks and
 * connecting are refused until the input pin is connected. The filter generally goes first and can
 * veto a step; only for setting a type does the base pin go first.
 */
#include "platform/graph/c_transform_output_pin.h"

#include "platform/graph/c_transform_filter.h"
#include "platform/graph/c_transform_input_pin.h"

// The filter must not be null: its state lock is fetched here for the base pin to share.
CTransformOutputPin::CTransformOutputPin(const wchar_t* objectName, CTransformFilter* filter,
                                         HRESULT* result, const wchar_t* name)
    : CBaseOutputPin(objectName, filter, filter->StateLock(), result, name), filter_(filter) {}

CTransformOutputPin::~CTransformOutputPin() { delete position_; }

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaSeeking || iid == IID_IMediaPosition) {
        // One helper answers for both interfaces and is kept until the pin goes, so later requests
        // reach the same object.
        if (!position_) {
            HRESULT hr = S_OK;
            position_ = new CPosPassThru(L"transform position", GetOwner(), &hr,
                                         filter_->InputPin());
        }
        return position_->NonDelegatingQueryInterface(iid, out);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(iid, out);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mt) {
    CTransformInputPin* input = filter_->InputPin();
    if (!input->IsConnected()) {
        return E_INVALIDARG;
    }
    return filter_->CheckTransform(&input->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* mt) {
    return filter_->GetMediaType(position, mt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* mt) {
    // The filter hears of the type only once the base pin has accepted it.
    HRESULT hr = CBaseOutputPin::SetMediaType(mt);
    return FAILED(hr) ? hr : filter_->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
    if (!filter_->InputPin()->IsConnected()) {
        return E_UNEXPECTED;
    }
    HRESULT hr = filter_->CheckConnect(PINDIR_OUTPUT, pin);
    return FAILED(hr) ? hr : CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
    // The filter's result is not looked at, so the base pin breaks its end in any case.
    filter_->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = filter_->CompleteConnect(PINDIR_OUTPUT, receivePin);
    return FAILED(hr) ? hr : CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator,
                                              ALLOCATOR_PROPERTIES* props) {
    return filter_->DecideBufferSize(allocator, props);
}
