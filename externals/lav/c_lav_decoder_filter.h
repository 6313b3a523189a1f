#pragma once
// What the video and the audio decoder share: a transform filter that takes the splitter's types
// of one major type for which FFmpeg has a decoder, opens the decoder while streaming, feeds it
// every sample and hands each decoded frame to the derived class; at the end of the stream it
// drains the decoder, and a flush forgets every frame in flight.
//
// A stream that cannot be decoded is refused when its pin connects, so the rest of the file still
// plays; a failure while streaming ends the stream with EC_ERRORABORT. Either is written to the
// log with the file's name and the stream's.

#include <string>

#include "externals/lav/lav_decoder.h"
#include "platform/graph/c_transform_filter.h"

class CLavDecoderFilter : public CTransformFilter {
public:
    CLavDecoderFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid, const GUID& major);

    HRESULT CheckInputType(const CMediaType* mt) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
    // The input connects only when the decoder opens for the stream and the stream is within the
    // derived decoder's bounds (VFW_E_UNSUPPORTED_STREAM otherwise).
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) override;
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

    // Why the stream cannot be played ("" when it can), asked before it connects.
    virtual std::string Refusal(const AVCodecParameters&) { return {}; }

    // Null until the input is connected.
    const AVCodecParameters* Params() const { return params_.get(); }

    // Under the receive lock: ends the stream on a failure (what failed, in words), once until it
    // starts anew; returns hr.
    HRESULT StreamError(HRESULT hr, const std::string& text);

private:
    // The stream as the log names it: "Audio 2 (eng), vorbis".
    std::string StreamName() const;

    const GUID major_;
    AvCodecParametersPtr params_;
    LavDecoder decoder_;
    std::string file_;        // where the stream comes from, from the input's connection on
    std::string pinName_;     // of the upstream pin
    HRESULT failure_ = S_OK;  // under the receive lock: the stream ended with it
};
