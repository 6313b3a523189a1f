/*
 * Moves one sample's bytes into another, checking the actual length against the target's capacity
 * before anything is written.
 */
#include "player/filters/copy_sample_payload.h"

#include <algorithm>
#include <cstring>

HRESULT CopySamplePayload(IMediaSample* in, IMediaSample* out, PayloadOverflow overflow) {
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    HRESULT hr = in->GetPointer(&source);
    if (FAILED(hr)) {
        return hr;
    }
    hr = out->GetPointer(&target);
    if (FAILED(hr)) {
        return hr;
    }
    if (!source || !target) {
        return S_FALSE;
    }
    long length = in->GetActualDataLength();
    long room = out->GetSize();
    if (length < 0 || length > room) {
        if (overflow == PayloadOverflow::Refuse) {
            return VFW_E_BUFFER_OVERFLOW;
        }
        // Under Cut, 5000 bytes for a buffer of 4096 become 4096, and a negative length becomes 0,
        // which yields an empty sample.
        length = std::max(0L, std::min(length, room));
    }
    std::memcpy(target, source, static_cast<std::size_t>(length));
    return out->SetActualDataLength(length);
}
