/*
 * Both functions read the same input properties at different moments: the first gives times and
 * flags to the allocator before an output sample exists, the second writes them onto the sample
 * that came back.
 */
#include "platform/graph/output_sample.h"

#include <cstddef>

#include "platform/graph/com_ptr.h"

HRESULT GetDeliveryBufferFor(CBaseOutputPin* output, const AM_SAMPLE2_PROPERTIES& props,
                             bool previousSkipped, IMediaSample** out) {
    *out = nullptr;
    DWORD flags = previousSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
    if (!(props.dwSampleFlags & AM_SAMPLE_SPLICEPOINT)) {
        flags |= AM_GBF_NOTASYNCPOINT;
    }
    // Local copies, because GetDeliveryBuffer takes non-const pointers; a null pointer tells it
    // that the time is unknown.
    REFERENCE_TIME start = props.tStart;
    REFERENCE_TIME stop = props.tStop;
    HRESULT hr = output->GetDeliveryBuffer(
        out, (props.dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &start : nullptr,
        (props.dwSampleFlags & AM_SAMPLE_STOPVALID) ? &stop : nullptr, flags);
    if (FAILED(hr)) {
        return hr;
    }
    return *out ? S_OK : E_FAIL;
}

bool CopySample2Properties(const AM_SAMPLE2_PROPERTIES& props, IMediaSample* out) {
    ComPtr<IMediaSample2> out2 = QueryAs<IMediaSample2>(out);
    if (!out2) {
        return false;
    }
    // Only the part up to the stream id is written back, so only that part is read.
    AM_SAMPLE2_PROPERTIES outProps{};
    // The actual length is among the fields read here and is not replaced below, so it goes back
    // unchanged.
    out2->GetProperties(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId),
                        reinterpret_cast<BYTE*>(&outProps));
    outProps.dwTypeSpecificFlags = props.dwTypeSpecificFlags;
    // An input flagged as sync point and type change, on an output with neither, leaves only the
    // sync point set.
    outProps.dwSampleFlags = (outProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) |
                             (props.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
    outProps.tStart = props.tStart;
    outProps.tStop = props.tStop;
    out2->SetProperties(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId),
                        reinterpret_cast<BYTE*>(&outProps));
    return true;
}
