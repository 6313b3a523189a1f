/*
 * Carries a stream from pin connection through FFmpeg decoding, leaving the handling of formats
 * and frames to derived classes. Connecting parses the media type into params_ and tries the
 * decoder once; starting opens the real one from the same parameters. Receive and EndOfStream feed
 * it and pass its frames to DeliverFrame. The first error is kept in failure_, which stops further
 * decoding until a restart or a flush clears it.
 */
#include "externals/lav/c_lav_decoder_filter.h"

#include <cassert>
#include <mutex>

#include "externals/lav/lav_log.h"
#include "externals/lav/lav_media_types.h"
#include "platform/graph/c_transform_input_pin.h"

namespace {

// A refused stream is offered to every decoder the graph tries: it is named once.
void LogRefusalOnce(const std::string& file, const std::string& line) {
    static std::mutex mutex;
    static std::string last;
    std::lock_guard lock(mutex);
    // Only the latest refusal is remembered, so two streams refused in turn are logged each time.
    if (file + line != last) {
        last = file + line;
        LavLogError(kLavDecoder, file, line);
    }
}

}  // namespace

CLavDecoderFilter::CLavDecoderFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid,
                                     const GUID& major)
    : CTransformFilter(name, outer, clsid), major_(major) {}

// Parses into a scratch object and stores nothing, so types can be tried freely before one is set.
HRESULT CLavDecoderFilter::CheckInputType(const CMediaType* mt) {
    AvCodecParametersPtr params(avcodec_parameters_alloc());
    if (!mt || !params || mt->majortype != major_ || !ParseLavMediaType(*mt, params.get()) ||
        !Takes(*params) || !avcodec_find_decoder(params->codec_id)) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return S_OK;
}

HRESULT CLavDecoderFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
    if (direction == PINDIR_OUTPUT) {
        return OnOutputType(*mt);
    }
    AvCodecParametersPtr params(avcodec_parameters_alloc());
    if (!params || !ParseLavMediaType(*mt, params.get())) {
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT hr = OnInputType(*mt, *params);
    if (SUCCEEDED(hr)) {
        // Stored only once the derived class has accepted the type, so a refusal leaves the
        // earlier parameters in place.
        params_ = std::move(params);
    }
    return hr;
}

HRESULT CLavDecoderFilter::CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) {
    if (direction != PINDIR_INPUT || !params_) {
        return S_OK;
    }
    file_ = SourceFileOf(receivePin);
    pinName_ = PinNameOf(receivePin);
    std::string reason = Refusal(*params_);
    if (reason.empty()) {
        // Damaged set-up data fails here rather than when the whole graph starts.
        LavDecoder trial;
        trial.Open(*params_, &reason, /*threads=*/1, /*trial=*/true);
    }
    if (!reason.empty()) {
        LogRefusalOnce(file_, StreamName() + " cannot be played: " + reason);
        // Cleared after the log line, since StreamName reads the codec from params_.
        params_.reset();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    return S_OK;
}

std::string CLavDecoderFilter::StreamName() const {
    std::string codec = params_ ? avcodec_get_name(params_->codec_id) : "";
    return pinName_.empty() ? codec : pinName_ + ", " + codec;
}

// Call with the receive lock held. The first failure is logged and aborts the graph; later calls
// return that same code without a second event.
HRESULT CLavDecoderFilter::StreamError(HRESULT hr, const std::string& text) {
    assert(m_csReceive.HeldByThisThread());
    if (FAILED(failure_)) {
        return failure_;
    }
    failure_ = hr;
    LavLogError(kLavDecoder, file_, StreamName() + ": " + text);
    NotifyEvent(EC_ERRORABORT, hr, 0);
    return hr;
}

HRESULT CLavDecoderFilter::StartStreaming() {
    if (!InputPin()->IsConnected()) {
        // A decoder left unconnected in a graph has nothing to stream.
        return S_OK;
    }
    std::string error;
    decoder_.SetLogFile(file_);
    if (!params_ || !decoder_.Open(*params_, &error)) {
        LavLogError(kLavDecoder, file_, StreamName() + " cannot be played: " + error);
        return VFW_E_NO_DECOMPRESSOR;
    }
    failure_ = S_OK;
    ResetStream();
    return S_OK;
}

HRESULT CLavDecoderFilter::StopStreaming() {
    decoder_.Close();
    ReleaseStream();
    return S_OK;
}

HRESULT CLavDecoderFilter::Receive(IMediaSample* sample) {
    if (FAILED(failure_)) {
        return failure_;
    }
    AvPacketPtr packet = PacketFromSample(sample, InputPin()->SampleProps());
    if (!packet) {
        return StreamError(E_OUTOFMEMORY, "out of memory");
    }
    std::string error;
    HRESULT hr = decoder_.Decode(
        packet.get(), [this](AVFrame* frame) { return DeliverFrame(frame); }, &error);
    // A result without error text, such as a refusal from downstream, is passed back unreported;
    // text marks a failure to log and keep.
    return error.empty() ? hr : StreamError(hr, error);
}

HRESULT CLavDecoderFilter::EndOfStream() {
    if (FAILED(failure_)) {
        // The stream ended with its failure already.
        return S_OK;
    }
    std::string error;
    // A null packet drains the decoder, bringing out the frames it still holds.
    HRESULT hr = decoder_.Decode(
        nullptr, [this](AVFrame* frame) { return DeliverFrame(frame); }, &error);
    if (!error.empty()) {
        StreamError(hr, error);
        // The end is not passed on here, because StreamError has already sent the abort event.
        return S_OK;
    }
    OnDrained();
    // OnDrained returns nothing, so a failure while it delivers shows only in failure_.
    if (FAILED(failure_)) {
        return S_OK;
    }
    // A drained decoder takes packets again only after a flush (a seek may follow).
    decoder_.Flush();
    return CTransformFilter::EndOfStream();
}

HRESULT CLavDecoderFilter::EndFlush() {
    {
        // Decoder, failure and stream state are reset under one lock, so no sample meets them half
        // done. The lock is let go before the base class ends the flush.
        CAutoLock lock(&m_csReceive);
        decoder_.Flush();
        failure_ = S_OK;
        ResetStream();
    }
    return CTransformFilter::EndFlush();
}
