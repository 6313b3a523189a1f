#pragma once
// What a filter that passes samples through does to fill an output sample from an input sample:
// get a buffer stamped for the input's times and copy the input's flags onto it.

#include "platform/graph/c_base_output_pin.h"

// Asks `output` for a buffer for the input sample `props` describes: with its times where they are
// valid, flagged when the previous sample was dropped or this one is no sync point. E_FAIL when the
// allocator gives no sample.
HRESULT GetDeliveryBufferFor(CBaseOutputPin* output, const AM_SAMPLE2_PROPERTIES& props,
                             bool previousSkipped, IMediaSample** out);

// Copies the input's type-specific flags, sample flags (but the output's own type change) and
// times onto `out` through IMediaSample2. False when `out` does not offer it.
bool CopySample2Properties(const AM_SAMPLE2_PROPERTIES& props, IMediaSample* out);
