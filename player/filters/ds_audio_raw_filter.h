#pragma once
// A pass-through transform for PCM audio. The decoder stage uses it as a temporary sink whose
// input takes PCM only, so that intelligent connect puts a decoder in front of it.

#include "platform/graph/c_transform_filter.h"

REELSMITH_GUID(CLSID_DsAudioRawFilter, 0xCECAE9E1, 0x7690, 0x4A0D, 0xAD, 0xEF, 0xE6, 0x83, 0x71,
               0xB3, 0x6A, 0x6A);

class DsAudioRawFilter : public CTransformFilter {
public:
    DsAudioRawFilter();

    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    HRESULT CheckInputType(const CMediaType* mt) override;
    // Both PCM with the same channel count; rate and sample size may differ.
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    // Buffers as large as the input allocator's.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // Only position 0: the input's type.
    HRESULT GetMediaType(int position, CMediaType* mt) override;

    // Copies the payload; VFW_E_BUFFER_OVERFLOW when it does not fit the output buffer.
    virtual HRESULT CopySampleData(IMediaSample* in, IMediaSample* out);
    // Times, media times, sync point, type, preroll and discontinuity, in that order.
    virtual HRESULT CopySampleProperties(IMediaSample* in, IMediaSample* out);
};
