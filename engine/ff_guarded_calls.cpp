/*
 * Forwards single FFmpeg calls through the function tables of engine/ff_api.h, after testing that
 * the table a function belongs to is loaded. An absent library thus becomes an ordinary result
 * (null, -1, 0, an empty text or no action), and callers need no load test of their own. The codec
 * context and frame makers return shared pointers whose deleters go through the same tables, so
 * releasing them repeats the test. The format name lookups can answer from small built-in lists
 * instead.
 */
#include "engine/ff_guarded_calls.h"

#include "engine/ff_api.h"
#include "engine/ff_log_route.h"

#include <cstdio>
#include <cstring>

namespace {
// AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX, the rounding every timestamp rescale uses.
constexpr int kTimestampRounding = 8197;
// The value is written as a plain number, so the build stops here if the headers' flags no longer
// add up to it: 5 + 8192 = 8197.
static_assert(kTimestampRounding == (AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}  // namespace

const AVCodec* FfFindDecoder(AVCodecID id) {
    return g_ffCodec.IsLoaded() ? g_ffCodec.avcodec_find_decoder(id) : nullptr;
}

int FfOpenCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    return g_ffCodec.IsLoaded() ? g_ffCodec.avcodec_open2(context, codec, options) : -1;
}

int FfSendPacket(AVCodecContext* context, const AVPacket* packet) {
    return g_ffCodec.IsLoaded() ? g_ffCodec.avcodec_send_packet(context, packet) : -1;
}

int FfReceiveFrame(AVCodecContext* context, AVFrame* frame) {
    // FFmpeg's codes pass through unchanged: AVERROR(EAGAIN) (more input needed) and AVERROR_EOF
    // (drained) are negative too, and the caller has to tell them from failures.
    return g_ffCodec.IsLoaded() ? g_ffCodec.avcodec_receive_frame(context, frame) : -1;
}

std::string FfErrorText(int code) {
    char buffer[1024] = {};
    if (code < 0 && g_ffUtil.IsLoaded()) g_ffUtil.av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

int FfReadFrame(AVFormatContext* format, AVPacket* packet) {
    return g_ffFormat.IsLoaded() ? g_ffFormat.av_read_frame(format, packet) : -1;
}

AVRational FfGuessFrameRate(const AVFormatContext* format, const AVStream* stream) {
    if (!g_ffFormat.IsLoaded() || !format || !stream) return AVRational{0, 0};
    // It only reads the context and the stream; its declaration lacks the const.
    return g_ffFormat.av_guess_frame_rate(const_cast<AVFormatContext*>(format),
                                          const_cast<AVStream*>(stream), nullptr);
}

std::int64_t FfIoTell(AVIOContext* io) {
    // avio_tell is inline in the headers: its body, through the bound library.
    return io && g_ffFormat.IsLoaded() ? g_ffFormat.avio_seek(io, 0, SEEK_CUR) : -1;
}

void FfFrameFree(AVFrame* frame) {
    // av_frame_free nulls the pointer it is given, which here is the local parameter: the caller's
    // own copy keeps its old value and must not be used again.
    if (g_ffUtil.IsLoaded()) g_ffUtil.av_frame_free(&frame);
}

std::shared_ptr<AVCodecContext> FfNewNamedCodecContext(const AVCodec* codec,
                                                       const std::string& file) {
    AVCodecContext* context = g_ffCodec.IsLoaded() ? g_ffCodec.avcodec_alloc_context3(codec)
                                                   : nullptr;
    if (!context) return nullptr;
    FfLogNameCodec(context, file);
    // The codec's threads may still log while they are stopped: the name goes after the context.
    return std::shared_ptr<AVCodecContext>(context, [](AVCodecContext* named) {
        // Read before the free, which destroys the structure and nulls the pointer. Whoever uses
        // the context must leave opaque alone, or the wrong tag is forgotten here.
        void* logTag = named->opaque;
        if (g_ffCodec.IsLoaded()) g_ffCodec.avcodec_free_context(&named);
        FfLogForgetCodec(logTag);
    });
}

std::shared_ptr<AVFrame> FfNewFrame() {
    AVFrame* frame = g_ffUtil.IsLoaded() ? g_ffUtil.av_frame_alloc() : nullptr;
    return frame ? std::shared_ptr<AVFrame>(frame, FfFrameFree) : nullptr;
}

void FfPacketUnref(AVPacket* packet) {
    if (g_ffCodec.IsLoaded() && packet) g_ffCodec.av_packet_unref(packet);
}

int FfFrameSetChannelLayout(AVFrame* frame, std::uint64_t mask) {
    if (!g_ffUtil.IsLoaded() || !frame) return -1;
    // The old layout may own a channel map, which overwriting would leak. A mask of 0 is refused
    // by FFmpeg and leaves the frame with an empty layout.
    g_ffUtil.av_channel_layout_uninit(&frame->ch_layout);
    return g_ffUtil.av_channel_layout_from_mask(&frame->ch_layout, mask);
}

void FfAudioFifoFree(AVAudioFifo* fifo) {
    if (g_ffUtil.IsLoaded() && fifo) g_ffUtil.av_audio_fifo_free(fifo);
}

void FfSwsFreeContext(SwsContext* context) {
    if (g_ffScale.IsLoaded()) g_ffScale.sws_freeContext(context);
}

std::int64_t FfRescaleQ(std::int64_t value, AVRational from, AVRational to) {
    // 90000 in 1/90000 becomes 1000000 in 1/1000000. AV_NOPTS_VALUE is not kept by this call, so
    // test for it first or use FfRescaleQRnd.
    return g_ffUtil.IsLoaded() ? g_ffUtil.av_rescale_q(value, from, to) : 0;
}

std::int64_t FfRescaleQRnd(std::int64_t value, AVRational from, AVRational to) {
    if (!g_ffUtil.IsLoaded()) return 0;
    return g_ffUtil.av_rescale_q_rnd(value, from, to, static_cast<AVRounding>(kTimestampRounding));
}

std::int64_t FfRescaleDelta(AVRational inTb, std::int64_t inTs, AVRational fsTb, int duration,
                            std::int64_t* last, AVRational outTb) {
    if (!g_ffUtil.IsLoaded()) return 0;
    // The caller keeps *last between the calls for one stream: FFmpeg carries the running position
    // there, so that rounding errors do not add up.
    return g_ffUtil.av_rescale_delta(inTb, inTs, fsTb, duration, last, outTb);
}

int FfDictSet(AVDictionary** dictionary, const char* key, const char* value) {
    return g_ffUtil.IsLoaded() ? g_ffUtil.av_dict_set(dictionary, key, value, 0) : 0;
}

int FfOpenInput(AVFormatContext** format, const char* url) {
    if (!g_ffFormat.IsLoaded()) return -1;
    AVDictionary* options = nullptr;
    FfDictSet(&options, "scan_all_pmts", "1");
    const int result = g_ffFormat.avformat_open_input(format, url, nullptr, &options);
    // FFmpeg leaves the options that no demuxer took in the dictionary, so it is freed whether or
    // not the open succeeded.
    if (g_ffUtil.IsLoaded()) g_ffUtil.av_dict_free(&options);
    return result;
}

int FfGetSampleFmt(const char* name) {
    if (!name) return -1;
    if (g_ffUtil.IsLoaded()) return g_ffUtil.av_get_sample_fmt(name);
    // The values are those of FFmpeg's AVSampleFormat and must stay equal to it; -1 is its "none".
    static const struct {
        const char* name;
        int value;
    } kKnown[] = {{"fltp", 8}, {"flt", 3}, {"s16p", 6}, {"s16", 1}, {"s32", 2}};
    for (const auto& known : kKnown) {
        if (std::strcmp(name, known.name) == 0) return known.value;
    }
    return -1;
}

int FfGetPixFmt(const char* name) {
    if (!name) return -1;
    if (g_ffUtil.IsLoaded()) return g_ffUtil.av_get_pix_fmt(name);
    return std::strcmp(name, "yuv420p") == 0 ? 0 : -1;
}
