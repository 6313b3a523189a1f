/*
 * Passes PCM samples from input to output without touching the audio. Type negotiation comes
 * first: both sides must pass the PCM test, and the output offers the connected input's own type.
 * Buffer sizing then follows the input's allocator, so that an ordinary payload fits. For each
 * sample, Transform copies the properties and then the payload, and the first failure ends the
 * work on that sample.
 */
#include "player/filters/ds_audio_raw_filter.h"

#include <cstring>

#include "platform/graph/c_transform_input_pin.h"
#include "platform/graph/com_ptr.h"
#include "player/filters/copy_sample_payload.h"
#include "player/filters/is_pcm_audio.h"

namespace {

// S_OK -> TRUE, S_FALSE -> FALSE; anything else is not a flag reading.
HRESULT CopyFlag(HRESULT reading, IMediaSample* out, HRESULT (IMediaSample::*set)(BOOL)) {
    // S_FALSE is a success code, so a SUCCEEDED test would read "no" as "yes". A getter's own
    // failure code is replaced by E_UNEXPECTED.
    if (reading != S_OK && reading != S_FALSE) {
        return E_UNEXPECTED;
    }
    return (out->*set)(reading == S_OK ? TRUE : FALSE);
}

WORD ChannelsOf(const CMediaType* mt) {
    WAVEFORMATEX format;
    // Copied out instead of cast, so the alignment of the byte block does not matter. The block
    // must already be known to hold a whole WAVEFORMATEX.
    std::memcpy(&format, mt->Format(), sizeof format);
    return format.nChannels;
}

}  // namespace

DsAudioRawFilter::DsAudioRawFilter()
    : CTransformFilter(L"audio raw filter", nullptr, CLSID_DsAudioRawFilter) {}

HRESULT DsAudioRawFilter::CheckInputType(const CMediaType* mt) { return IsPcmAudio(mt); }

HRESULT DsAudioRawFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
    HRESULT hr = IsPcmAudio(in);
    if (hr != S_OK) {
        return hr;
    }
    hr = IsPcmAudio(out);
    if (hr != S_OK) {
        return hr;
    }
    // IsPcmAudio made sure both blocks hold a WAVEFORMATEX.
    return ChannelsOf(in) == ChannelsOf(out) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DsAudioRawFilter::GetMediaType(int position, CMediaType* mt) {
    CTransformInputPin* input = InputPin();
    if (!input->IsConnected()) {
        return E_UNEXPECTED;
    }
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position > 0) {
        // A success code: callers that list types must compare with S_OK, as SUCCEEDED would take
        // this for another entry.
        return VFW_S_NO_MORE_ITEMS;
    }
    *mt = input->CurrentMediaType();
    return S_OK;
}

HRESULT DsAudioRawFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
    CTransformInputPin* input = InputPin();
    if (!input->IsConnected()) {
        return E_UNEXPECTED;
    }
    if (!allocator || !props) {
        return E_POINTER;
    }
    ComPtr<IMemAllocator> inputAllocator;
    HRESULT hr = input->GetAllocator(inputAllocator.Out());
    if (FAILED(hr)) {
        return hr;
    }
    ALLOCATOR_PROPERTIES inputProps{};
    hr = inputAllocator->GetProperties(&inputProps);
    if (FAILED(hr)) {
        return hr;
    }
    // Overrides whatever size was requested, because a payload larger than the output buffer is
    // refused later. The count and alignment keep the caller's wishes, and only zeros are raised
    // to 1.
    props->cbBuffer = inputProps.cbBuffer;
    if (props->cbAlign == 0) {
        props->cbAlign = 1;
    }
    if (props->cBuffers == 0) {
        props->cBuffers = 1;
    }
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr)) {
        return hr;
    }
    // An allocator may succeed and still grant less than asked: 8192 bytes requested and 4096
    // granted ends in E_FAIL here.
    return actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

HRESULT DsAudioRawFilter::Transform(IMediaSample* in, IMediaSample* out) {
    HRESULT hr = CopySampleProperties(in, out);
    if (FAILED(hr)) {
        return hr;
    }
    return CopySampleData(in, out);
}

HRESULT DsAudioRawFilter::CopySampleData(IMediaSample* in, IMediaSample* out) {
    // Never write past the output buffer; the sample is refused whole rather than cut.
    return CopySamplePayload(in, out, PayloadOverflow::Refuse);
}

HRESULT DsAudioRawFilter::CopySampleProperties(IMediaSample* in, IMediaSample* out) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    // S_OK means both times are valid; after any other answer the output's times are left as they
    // are.
    if (in->GetTime(&start, &stop) == S_OK) {
        HRESULT hr = out->SetTime(&start, &stop);
        if (FAILED(hr)) {
            return hr;
        }
    }
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK) {
        HRESULT hr = out->SetMediaTime(&mediaStart, &mediaStop);
        if (FAILED(hr)) {
            return hr;
        }
    }
    HRESULT hr = CopyFlag(in->IsSyncPoint(), out, &IMediaSample::SetSyncPoint);
    if (FAILED(hr)) {
        return hr;
    }
    AM_MEDIA_TYPE* type = nullptr;
    hr = in->GetMediaType(&type);
    if (FAILED(hr)) {
        return hr;
    }
    hr = out->SetMediaType(type);
    // The getter hands over an allocated type, so it is freed before the result of SetMediaType is
    // examined; returning first would leak it. S_FALSE with a null type, meaning no format change,
    // passes the test above and is forwarded as null.
    DeleteMediaType(type);
    if (FAILED(hr)) {
        return hr;
    }
    hr = CopyFlag(in->IsPreroll(), out, &IMediaSample::SetPreroll);
    if (FAILED(hr)) {
        return hr;
    }
    hr = CopyFlag(in->IsDiscontinuity(), out, &IMediaSample::SetDiscontinuity);
    if (FAILED(hr)) {
        return hr;
    }
    return S_OK;
}
