#pragma once
// What the video and the audio decoder share: a transform filter that takes the splitter's types
// of one major type for which FFmpeg has a decoder, opens the decoder while streaming, feeds it
// every sample and hands each decoded frame to the derived class; at the end of the stream it
// drains the decoder, and a flush forgets every frame in flight.

#include "externals/lav/lav_decoder.h"
#include "platform/graph/c_transform_filter.h"

class CLavDecoderFilter : public CTransformFilter {
public:
    CLavDecoderFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid, const GUID& major);

    HRESULT CheckInputType(const CMediaType* mt) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
    // VFW_E_NO_DECOMPRESSOR when FFmpeg cannot open the decoder.
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT EndFlush() override;

protected:
    // The stream's parameters are of a kind the derived decoder can give out.
    virtual bool Takes(const AVCodecParameters& params) = 0;
    // The input's type was set; params are its codec parameters (Params() gives them from now on).
    virtual HRESULT OnInputType(const CMediaType& mt, const AVCodecParameters& params) = 0;
    virtual HRESULT OnOutputType(const CMediaType& mt) = 0;
    // Under the receive lock: one decoded frame, in presentation order.
    virtual HRESULT DeliverFrame(AVFrame* frame) = 0;
    // Under the receive lock: the decoder is drained at the end of the stream.
    virtual void OnDrained() {}
    // Under the receive lock: the stream starts anew (streaming starts, a flush ends); or it ends
    // (streaming stops: free what the stream held).
    virtual void ResetStream() = 0;
    virtual void ReleaseStream() = 0;

    // Null until the input is connected.
    const AVCodecParameters* Params() const { return params_.get(); }

private:
    const GUID major_;
    AvCodecParametersPtr params_;
    LavDecoder decoder_;
};
