#include "externals/lav/lav_decoder.h"

#include "externals/lav/lav_side_data.h"

#include <algorithm>
#include <cstring>

namespace {

std::string UndecodableText(int code) {
    return std::string(DecodeRefusals::kVerdict) + ": " + AvErrorText(code);
}

}  // namespace

bool LavDecoder::Open(const AVCodecParameters& params, std::string* error, int threads,
                      bool trial) {
    Close();
    const AVCodec* codec = avcodec_find_decoder(params.codec_id);
    if (!codec) {
        *error = std::string("no decoder for ") + avcodec_get_name(params.codec_id);
        return false;
    }
    AvCodecContextPtr context(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    if (!context || !frame_) {
        *error = "out of memory";
        return false;
    }
    int result = avcodec_parameters_to_context(context.get(), &params);
    if (result >= 0) {
        context->pkt_timebase = kReferenceTimeBase;
        context->thread_count = threads;
        context->log_level_offset = trial ? AV_LOG_VERBOSE - AV_LOG_ERROR : 0;
        // Theora's frame threads refuse the headers a chained Ogg file's next link brings
        // mid-stream, losing its pictures: the conversion's rule (engine/ff_transcoder.cpp).
        context->thread_type = params.codec_id == AV_CODEC_ID_THEORA
                                   ? FF_THREAD_SLICE
                                   : FF_THREAD_FRAME | FF_THREAD_SLICE;
        // The threads' copies of the context keep opaque: their messages name the file too.
        context->opaque = this;
        if (!logFile_.empty()) {
            logName_.Name(this, kLavDecoder, logFile_);
        }
        result = avcodec_open2(context.get(), codec, nullptr);
    }
    if (result < 0) {
        *error = std::string(avcodec_get_name(params.codec_id)) + ": " + AvErrorText(result);
        return false;
    }
    context_ = std::move(context);
    return true;
}

void LavDecoder::Close() {
    refusals_ = DecodeRefusals();
    context_.reset();
    frame_.reset();
    logName_.Forget();
}

HRESULT LavDecoder::Decode(const AVPacket* packet, const std::function<HRESULT(AVFrame*)>& deliver,
                           std::string* error) {
    if (!context_) {
        return VFW_E_WRONG_STATE;
    }
    if (packet) {
        refusals_.PacketSent();
    }
    int result = avcodec_send_packet(context_.get(), packet);
    if (result == AVERROR(EAGAIN)) {
        // A full decoder takes the packet once its frames are out; twice full, it never will.
        HRESULT hr = ReceiveFrames(deliver, error);
        if (FAILED(hr)) {
            return hr;
        }
        result = avcodec_send_packet(context_.get(), packet);
    }
    if (!packet && result == AVERROR_EOF) {
        // A decoder drained before.
        result = 0;
    }
    if (result < 0 && !Refuse(result, error)) {
        return E_FAIL;
    }
    HRESULT hr = ReceiveFrames(deliver, error);
    if (FAILED(hr)) {
        return hr;
    }
    if (const int undecoded = packet ? 0 : refusals_.UndecodedAtEnd(); undecoded < 0) {
        *error = UndecodableText(undecoded);
        return E_FAIL;
    }
    return S_OK;
}

bool LavDecoder::Refuse(int code, std::string* error) {
    // The packet's damage: FFmpeg's decoder says what it found.
    if (refusals_.Refused(code)) {
        return true;
    }
    // Memory that ran out is no fault of the file's.
    *error = DecodeRefusals::OutOfMemory(code)
                 ? std::string(DecodeRefusals::kFailed) + ": " + AvErrorText(code)
                 : UndecodableText(code);
    return false;
}

HRESULT LavDecoder::ReceiveFrames(const std::function<HRESULT(AVFrame*)>& deliver,
                                  std::string* error) {
    for (;;) {
        int result = avcodec_receive_frame(context_.get(), frame_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return S_FALSE;
        }
        if (result < 0) {
            // A frame-threaded decoder answers a packet's damage here, packets after it came;
            // the frames behind it are still to be had.
            if (!Refuse(result, error)) {
                return E_FAIL;
            }
            continue;
        }
        refusals_.FrameDecoded();
        HRESULT hr = deliver(frame_.get());
        av_frame_unref(frame_.get());
        if (FAILED(hr)) {
            return hr;
        }
    }
}

void LavDecoder::Flush() {
    if (context_) {
        avcodec_flush_buffers(context_.get());
    }
    // The stream goes on elsewhere: one that decoded before a seek still decodes.
    refusals_.Flushed();
}

AvPacketPtr PacketFromSample(IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props) {
    AvPacketPtr packet(av_packet_alloc());
    long size = std::max(0L, std::min<long>(props.lActual, props.cbBuffer));
    if (!packet || !props.pbBuffer || av_new_packet(packet.get(), static_cast<int>(size)) < 0) {
        return nullptr;
    }
    std::memcpy(packet->data, props.pbBuffer, static_cast<std::size_t>(size));
    packet->pts = (props.dwSampleFlags & AM_SAMPLE_TIMEVALID) ? props.tStart : AV_NOPTS_VALUE;
    LONGLONG decodeStart = 0;
    LONGLONG decodeEnd = 0;
    packet->dts = sample->GetMediaTime(&decodeStart, &decodeEnd) == S_OK ? decodeStart
                                                                         : AV_NOPTS_VALUE;
    if (props.dwSampleFlags & AM_SAMPLE_SPLICEPOINT) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    UnpackSideData(packet.get(), props.dwTypeSpecificFlags);
    return packet;
}
