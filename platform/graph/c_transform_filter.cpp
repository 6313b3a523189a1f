/*
 * Drives samples from the input pin through the derived class's Transform to the output pin. The
 * input pin calls Receive with m_csReceive held; Receive gets an output buffer, copies the input's
 * properties to it, transforms and delivers. Stop and Pause run under m_csFilter and bracket
 * streaming with StartStreaming and StopStreaming. Stop takes m_csFilter before m_csReceive, so
 * code holding m_csReceive must not wait for m_csFilter.
 */
#include "platform/graph/c_transform_filter.h"

#include "platform/graph/c_transform_input_pin.h"
#include "platform/graph/c_transform_output_pin.h"
#include "platform/graph/output_sample.h"

CTransformFilter::CTransformFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

// Defined here, not in the header, because unique_ptr needs the complete pin types to delete them.
CTransformFilter::~CTransformFilter() {
    m_pOutput.reset();
    m_pInput.reset();
}

CBasePin* CTransformFilter::GetPin(int n) {
    CAutoLock lock(&m_csFilter);
    // Both pins are made together, so testing the input covers the output as well.
    if (!m_pInput) {
        HRESULT hr = S_OK;
        m_pInput = std::make_unique<CTransformInputPin>(L"transform input", this, &hr, L"XForm In");
        m_pOutput = std::make_unique<CTransformOutputPin>(L"transform output", this, &hr,
                                                          L"XForm Out");
    }
    if (n == 0) {
        return m_pInput.get();
    }
    if (n == 1) {
        return m_pOutput.get();
    }
    return nullptr;
}

HRESULT CTransformFilter::Stop() {
    CAutoLock lock(&m_csFilter);
    if (m_State == State_Stopped) {
        return S_OK;
    }
    // Runs before m_csReceive is taken: a Receive waiting for an output buffer holds that lock,
    // and decommitting the allocator is what wakes it.
    HRESULT hr = CBaseFilter::Stop();
    {
        // Waits until a Receive in progress has left, so StopStreaming does not pull resources
        // from under Transform.
        CAutoLock receiveLock(&m_csReceive);
        StopStreaming();
    }
    return hr;
}

HRESULT CTransformFilter::Pause() {
    CAutoLock lock(&m_csFilter);
    // Going from running to paused skips this, so StartStreaming runs once per start. If it fails,
    // the filter does not enter the paused state.
    if (m_State == State_Stopped) {
        HRESULT hr = StartStreaming();
        if (FAILED(hr)) {
            return hr;
        }
    }
    return CBaseFilter::Pause();
}

HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* sample, IMediaSample** out) {
    const AM_SAMPLE2_PROPERTIES& props = InputPin()->SampleProps();
    HRESULT hr = GetDeliveryBufferFor(OutputPin(), props, m_bSampleSkipped, out);
    if (FAILED(hr)) {
        return hr;
    }
    // If the input already carries a discontinuity and it was copied, the output marks the gap, so
    // the pending skip is settled.
    if (CopySample2Properties(props, *out) && (props.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY)) {
        m_bSampleSkipped = false;
    }
    LONGLONG mediaStart = 0;
    LONGLONG mediaEnd = 0;
    // AM_SAMPLE2_PROPERTIES has no media time, so it needs its own copy, made when the input has
    // one.
    if (sample->GetMediaTime(&mediaStart, &mediaEnd) == S_OK) {
        (*out)->SetMediaTime(&mediaStart, &mediaEnd);
    }
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
    const AM_SAMPLE2_PROPERTIES& props = InputPin()->SampleProps();
    // Samples of other streams are not media data and go downstream untransformed.
    if (props.dwStreamId != AM_STREAM_MEDIA) {
        return OutputPin()->Deliver(sample);
    }
    IMediaSample* out = nullptr;
    HRESULT hr = InitializeOutputSample(sample, &out);
    if (FAILED(hr)) {
        return hr;
    }
    hr = Transform(sample, out);
    // The result of Deliver, S_FALSE included, goes back to the sender.
    if (hr == S_OK) {
        hr = OutputPin()->Deliver(out);
        m_bSampleSkipped = false;
    } else if (hr == S_FALSE) {
        // Remembered so that the next output buffer is requested with the skip known. The sender
        // gets S_OK, since a dropped sample is no reason to stop sending.
        m_bSampleSkipped = true;
        hr = S_OK;
    }
    // Drops the reference from InitializeOutputSample whether the sample was delivered, dropped or
    // failed.
    out->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream() { return OutputPin()->DeliverEndOfStream(); }

HRESULT CTransformFilter::BeginFlush() { return OutputPin()->DeliverBeginFlush(); }

HRESULT CTransformFilter::EndFlush() { return OutputPin()->DeliverEndFlush(); }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return OutputPin()->DeliverNewSegment(start, stop, rate);
}
