#include "externals/lav/c_lav_decoder_filter.h"

#include "externals/lav/lav_media_types.h"
#include "platform/graph/c_transform_input_pin.h"

CLavDecoderFilter::CLavDecoderFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid, const GUID& major)
    : CTransformFilter(name, outer, clsid), major_(major)
{
}

HRESULT CLavDecoderFilter::CheckInputType(const CMediaType* mt)
{
    AvCodecParametersPtr params(avcodec_parameters_alloc());
    if (!mt || !params || mt->majortype != major_ || !ParseLavMediaType(*mt, params.get()) || !Takes(*params) ||
        !avcodec_find_decoder(params->codec_id)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return S_OK;
}

HRESULT CLavDecoderFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt)
{
    if (direction == PINDIR_OUTPUT) {
        return OnOutputType(*mt);
    }
    AvCodecParametersPtr params(avcodec_parameters_alloc());
    if (!params || !ParseLavMediaType(*mt, params.get())) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT hr = OnInputType(*mt, *params);
    if (SUCCEEDED(hr)) {
        params_ = std::move(params);
    }
    return hr;
}

HRESULT CLavDecoderFilter::StartStreaming()
{
    std::string error;
    if (!params_ || !decoder_.Open(*params_, &error)) {
        return VFW_E_NO_DECOMPRESSOR;
    }
    ResetStream();
    return S_OK;
}

HRESULT CLavDecoderFilter::StopStreaming()
{
    decoder_.Close();
    ReleaseStream();
    return S_OK;
}

HRESULT CLavDecoderFilter::Receive(IMediaSample* sample)
{
    AvPacketPtr packet = PacketFromSample(sample, InputPin()->SampleProps());
    if (!packet) {
        return E_OUTOFMEMORY;
    }
    return decoder_.Decode(packet.get(), [this](AVFrame* frame) { return DeliverFrame(frame); });
}

HRESULT CLavDecoderFilter::EndOfStream()
{
    decoder_.Decode(nullptr, [this](AVFrame* frame) { return DeliverFrame(frame); });
    OnDrained();
    // A drained decoder takes packets again only after a flush (a seek may follow).
    decoder_.Flush();
    return CTransformFilter::EndOfStream();
}

HRESULT CLavDecoderFilter::EndFlush()
{
    {
        CAutoLock lock(&m_csReceive);
        decoder_.Flush();
        ResetStream();
    }
    return CTransformFilter::EndFlush();
}
