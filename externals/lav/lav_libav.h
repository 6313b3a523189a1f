#pragma once
// The filter libraries' one include of the FFmpeg headers (they link the libraries directly), with
// the conversions between FFmpeg's times and the graph's 100 ns units and the holders that free
// FFmpeg's objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "platform/graph/graph_types.h"

inline constexpr AVRational kReferenceTimeBase{1, static_cast<int>(UNITS)};

// A time of a time base in 100 ns units; AV_NOPTS_VALUE stays AV_NOPTS_VALUE.
inline REFERENCE_TIME ToReferenceTime(int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(value, base, kReferenceTimeBase);
}

inline int64_t FromReferenceTime(REFERENCE_TIME value, AVRational base) {
    return av_rescale_q(value, kReferenceTimeBase, base);
}

inline std::string AvErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvCodecParametersFree {
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};
struct SwsContextFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrContextFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvCodecParametersPtr = std::unique_ptr<AVCodecParameters, AvCodecParametersFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
