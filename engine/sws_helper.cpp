#include "engine/sws_helper.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"

int SwsHelper::Create(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight,
                      int dstFormat, std::shared_ptr<SwsHelper>& holder) {
    holder.reset();
    if (srcFormat == -1 || dstFormat == -1) return AVERROR_UNKNOWN;
    auto helper = std::make_shared<SwsHelper>();
    helper->dstWidth_ = dstWidth;
    helper->dstHeight_ = dstHeight;
    helper->dstFormat_ = dstFormat;
    int result = helper->UseSource(srcWidth, srcHeight, srcFormat);
    if (result < 0) return result;
    holder = std::move(helper);
    return 0;
}

int SwsHelper::UseSource(int width, int height, int format) {
    context_.reset();
    srcWidth_ = width;
    srcHeight_ = height;
    srcFormat_ = format;
    if (width == dstWidth_ && height == dstHeight_ && format == dstFormat_) return 0;
    if (!g_ffScale.IsLoaded()) return AVERROR_UNKNOWN;
    SwsContext* context = g_ffScale.sws_getContext(
        width, height, static_cast<AVPixelFormat>(format), dstWidth_, dstHeight_,
        static_cast<AVPixelFormat>(dstFormat_), SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context) return AVERROR_UNKNOWN;
    context_.reset(context, FfSwsFreeContext);
    return 0;
}

int SwsHelper::Scale(const AVFrame* source, AVFrame** out) {
    *out = nullptr;
    if (!g_ffUtil.IsLoaded() || !source) return AVERROR(ENOMEM);
    if (source->width != srcWidth_ || source->height != srcHeight_ || source->format != srcFormat_) {
        int result = UseSource(source->width, source->height, source->format);
        if (result < 0) return result;
    }
    AVFrame* frame = g_ffUtil.av_frame_alloc();
    if (!frame) return AVERROR(ENOMEM);

    int result = 0;
    if (!context_) {
        // Same geometry and format: the encoder can read the decoder's picture by reference.
        result = g_ffUtil.av_frame_ref(frame, source);
    } else {
        frame->width = dstWidth_;
        frame->height = dstHeight_;
        frame->format = dstFormat_;
        result = g_ffUtil.av_frame_get_buffer(frame, 32);
        if (result >= 0) {
            result = g_ffScale.sws_scale(context_.get(), source->data, source->linesize, 0,
                                         source->height, frame->data, frame->linesize);
        }
    }
    if (result < 0) {
        g_ffUtil.av_frame_free(&frame);
        return result;
    }
    *out = frame;
    return result;
}
