#pragma once
// The payload copy of the filters that pass samples through unchanged.

#include "platform/graph/graph_interfaces.h"

// What a payload larger than the output buffer gets.
enum class PayloadOverflow {
    Refuse,  // VFW_E_BUFFER_OVERFLOW; nothing is written, not even a cut sample
    Cut,     // as much as the output buffer holds
};

// Copies the payload of `in` into `out` and sets `out`'s data length. S_FALSE when either sample
// has no buffer; a failure of either sample is returned as it is.
HRESULT CopySamplePayload(IMediaSample* in, IMediaSample* out, PayloadOverflow overflow);
