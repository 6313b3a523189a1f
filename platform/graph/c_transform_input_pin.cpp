/*
 * Connects the base input pin to the transform filter: connection steps, samples and stream events
 * pass through both the base class and the filter's hooks. The order differs by method and
 * matters, above all in flushing. Receive and EndOfStream hold the filter's m_csReceive and so run
 * one after another, while the flush calls hold the pin's state lock instead.
 */
#include "platform/graph/c_transform_input_pin.h"

#include "platform/graph/c_transform_filter.h"
#include "platform/graph/c_transform_output_pin.h"

CTransformInputPin::CTransformInputPin(const wchar_t* objectName, CTransformFilter* filter,
                                       HRESULT* result, const wchar_t* name)
    : CBaseInputPin(objectName, filter, filter->StateLock(), result, name), filter_(filter) {}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mt) {
    HRESULT hr = filter_->CheckInputType(mt);
    // S_FALSE counts as a refusal too, not just failure codes.
    if (hr != S_OK) {
        return hr;
    }
    CTransformOutputPin* output = filter_->OutputPin();
    // Once the output is connected, its type is fixed for this check, so a new input type must
    // also be transformable into it.
    if (output && output->IsConnected()) {
        return filter_->CheckTransform(mt, &output->CurrentMediaType());
    }
    return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
    HRESULT hr = CBaseInputPin::SetMediaType(mt);
    // The filter hears of the type after the base class has accepted it.
    return FAILED(hr) ? hr : filter_->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
    // The filter can veto the peer before the base class examines it.
    HRESULT hr = filter_->CheckConnect(PINDIR_INPUT, pin);
    return FAILED(hr) ? hr : CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
    // The hook's result is ignored, so the base class disconnects in either case.
    filter_->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = filter_->CompleteConnect(PINDIR_INPUT, receivePin);
    return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
    CAutoLock lock(&filter_->m_csReceive);
    HRESULT hr = CBaseInputPin::Receive(sample);
    // S_OK alone means that the sample is to be processed. Other results, such as S_FALSE during a
    // flush, go straight back to the sender.
    return hr == S_OK ? filter_->Receive(sample) : hr;
}

HRESULT CTransformInputPin::EndOfStream() {
    CAutoLock lock(&filter_->m_csReceive);
    if (!IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // The end of a stream being flushed is stale, so it is swallowed and reported as success.
    if (IsFlushing()) {
        return S_OK;
    }
    return filter_->EndOfStream();
}

HRESULT CTransformInputPin::BeginFlush() {
    // Does not take m_csReceive: a Receive blocked downstream may hold it, and this flush is what
    // should free that call.
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // This pin starts refusing samples first; then the flush travels downstream, so no new data
    // follows it.
    HRESULT hr = CBaseInputPin::BeginFlush();
    return FAILED(hr) ? hr : filter_->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !filter_->OutputPin()->IsConnected()) {
        return VFW_E_NOT_CONNECTED;
    }
    // Reverse order of BeginFlush: downstream leaves the flush before this pin accepts samples
    // again, so the first new sample does not meet a flushing peer.
    HRESULT hr = filter_->EndFlush();
    return FAILED(hr) ? hr : CBaseInputPin::EndFlush();
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // The base class takes the segment for this pin before the filter passes it downstream.
    CBasePin::NewSegment(start, stop, rate);
    return filter_->NewSegment(start, stop, rate);
}
