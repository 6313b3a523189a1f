#include "externals/lav/lav_decoder.h"

#include "externals/lav/lav_side_data.h"

#include <algorithm>
#include <cstring>

bool LavDecoder::Open(const AVCodecParameters& params, std::string* error)
{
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
        context->thread_count = 0;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        result = avcodec_open2(context.get(), codec, nullptr);
    }
    if (result < 0) {
        *error = std::string(avcodec_get_name(params.codec_id)) + ": " + AvErrorText(result);
        return false;
    }
    context_ = std::move(context);
    return true;
}

void LavDecoder::Close()
{
    context_.reset();
    frame_.reset();
}

HRESULT LavDecoder::Decode(const AVPacket* packet, const std::function<HRESULT(AVFrame*)>& deliver)
{
    if (!context_) {
        return VFW_E_WRONG_STATE;
    }
    bool sent = false;
    while (!sent) {
        int result = avcodec_send_packet(context_.get(), packet);
        // A full decoder takes the packet once its frames are out; anything else ends the packet.
        sent = result != AVERROR(EAGAIN);
        for (;;) {
            result = avcodec_receive_frame(context_.get(), frame_.get());
            if (result < 0) {
                break;
            }
            HRESULT hr = deliver(frame_.get());
            av_frame_unref(frame_.get());
            if (FAILED(hr)) {
                return hr;
            }
        }
    }
    return S_OK;
}

void LavDecoder::Flush()
{
    if (context_) {
        avcodec_flush_buffers(context_.get());
    }
}

AvPacketPtr PacketFromSample(IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props)
{
    AvPacketPtr packet(av_packet_alloc());
    long size = std::max(0L, std::min<long>(props.lActual, props.cbBuffer));
    if (!packet || !props.pbBuffer || av_new_packet(packet.get(), static_cast<int>(size)) < 0) {
        return nullptr;
    }
    std::memcpy(packet->data, props.pbBuffer, static_cast<std::size_t>(size));
    packet->pts = (props.dwSampleFlags & AM_SAMPLE_TIMEVALID) ? props.tStart : AV_NOPTS_VALUE;
    LONGLONG decodeStart = 0;
    LONGLONG decodeEnd = 0;
    packet->dts = sample->GetMediaTime(&decodeStart, &decodeEnd) == S_OK ? decodeStart : AV_NOPTS_VALUE;
    if (props.dwSampleFlags & AM_SAMPLE_SPLICEPOINT) {
        packet->flags |= AV_PKT_FLAG_KEY;
    }
    UnpackSideData(packet.get(), props.dwTypeSpecificFlags);
    return packet;
}
