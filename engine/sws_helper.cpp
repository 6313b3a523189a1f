/*
 * Converts video frames to one fixed size and pixel format with libswscale. Scale compares each
 * frame with the recorded source and calls UseSource to rebuild the context when they differ; with
 * no context it hands out a new reference to the source picture instead of a converted one.
 * Converted pictures get their memory from GetBuffer, which learns the plane layout from the first
 * frame and afterwards takes buffers of that shape from a pool. The pool depends on the
 * destination alone, so it survives a change of source.
 */
#include "engine/sws_helper.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"

#include <cerrno>
#include <cstdint>

namespace {

// Only marks the pool for release: FFmpeg frees it once the last buffer taken from it is returned,
// so frames may outlive the helper.
void UninitPool(AVBufferPool* pool) {
    if (g_ffUtil.IsLoaded()) g_ffUtil.av_buffer_pool_uninit(&pool);
}

}  // namespace

int SwsHelper::Create(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight,
                      int dstFormat, int threads, std::shared_ptr<SwsHelper>& holder) {
    holder.reset();
    if (dstFormat == -1) return AVERROR_UNKNOWN;
    auto helper = std::make_shared<SwsHelper>();
    helper->dstWidth_ = dstWidth;
    helper->dstHeight_ = dstHeight;
    helper->dstFormat_ = dstFormat;
    helper->threads_ = threads;
    // With an unknown source no context is made yet; Scale calls UseSource once a frame differs
    // from the recorded source.
    if (srcFormat != -1 && srcWidth > 0 && srcHeight > 0) {
        int result = helper->UseSource(srcWidth, srcHeight, srcFormat);
        if (result < 0) return result;
    }
    holder = std::move(helper);
    return 0;
}

int SwsHelper::UseSource(int width, int height, int format) {
    context_.reset();
    srcWidth_ = width;
    srcHeight_ = height;
    srcFormat_ = format;
    // Leaving context_ null here is what makes Scale pass pictures by reference, and libswscale is
    // not needed for that.
    if (width == dstWidth_ && height == dstHeight_ && format == dstFormat_) return 0;
    if (!g_ffScale.IsLoaded() || !g_ffUtil.IsLoaded()) return AVERROR_UNKNOWN;
    SwsContext* made = g_ffScale.sws_alloc_context();
    if (!made) return AVERROR_UNKNOWN;
    // Owns the new context from here on, so each failed step below frees it on return.
    std::shared_ptr<SwsContext> context(made, FfSwsFreeContext);
    const struct {
        const char* name;
        std::int64_t value;
    } options[] = {{"srcw", width},
                   {"srch", height},
                   {"src_format", format},
                   {"dstw", dstWidth_},
                   {"dsth", dstHeight_},
                   {"dst_format", dstFormat_},
                   {"sws_flags", SWS_BICUBIC},
                   {"threads", threads_}};
    // These options have to be in place before sws_init_context, which builds the scaler from
    // them.
    for (const auto& option : options) {
        if (g_ffUtil.av_opt_set_int(made, option.name, option.value, 0) < 0) return AVERROR_UNKNOWN;
    }
    if (g_ffScale.sws_init_context(made, nullptr, nullptr) < 0) return AVERROR_UNKNOWN;
    context_ = std::move(context);
    return 0;
}

int SwsHelper::Scale(const AVFrame* source, AVFrame** out) {
    *out = nullptr;
    if (!g_ffUtil.IsLoaded() || !source) return AVERROR(ENOMEM);
    // A stream may change in the middle, say from 1920x1080 to 1280x720; the context is then
    // rebuilt while the output size stays the same.
    if (source->width != srcWidth_ || source->height != srcHeight_ ||
        source->format != srcFormat_) {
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
        result = GetBuffer(frame);
        // The whole picture at once: the context's threads each take a band of it.
        if (result >= 0) result = g_ffScale.sws_scale_frame(context_.get(), frame, source);
    }
    if (result < 0) {
        // Freeing the frame also drops its buffer reference, which sends a pooled buffer back to
        // the pool. On success the frame belongs to the caller.
        g_ffUtil.av_frame_free(&frame);
        return result;
    }
    *out = frame;
    return result;
}

int SwsHelper::GetBuffer(AVFrame* frame) {
    if (pool_) {
        AVBufferRef* buffer = g_ffUtil.av_buffer_pool_get(pool_.get());
        if (!buffer) return AVERROR(ENOMEM);
        // The frame takes over this reference, so freeing the frame returns the buffer to the
        // pool.
        frame->buf[0] = buffer;
        for (int i = 0; i < planes_; ++i) {
            frame->data[i] = buffer->data + planeOffsets_[i];
            frame->linesize[i] = planeLinesizes_[i];
        }
        // FFmpeg expects extended_data to point at data for video frames.
        frame->extended_data = frame->data;
        return 0;
    }
    // The first picture takes FFmpeg's own layout (alignment, padding), which the pool then
    // repeats.
    int result = g_ffUtil.av_frame_get_buffer(frame, 32);
    // The pool hands out single buffers, so a layout spread over several is not learned, and such
    // frames are allocated one by one.
    if (result < 0 || !frame->buf[0] || frame->buf[1]) return result;
    const AVBufferRef* buffer = frame->buf[0];
    for (planes_ = 0; planes_ < AV_NUM_DATA_POINTERS && frame->data[planes_]; ++planes_) {
        // Stored relative to the buffer's start, because each pooled buffer has another address: a
        // start of 1000 and a plane at 5096 give 4096, which is added to the next buffer's start.
        planeOffsets_[planes_] = static_cast<int>(frame->data[planes_] - buffer->data);
        planeLinesizes_[planes_] = frame->linesize[planes_];
    }
    AVBufferPool* pool = g_ffUtil.av_buffer_pool_init(buffer->size, nullptr);
    // Failing to make a pool is no error, as this frame already has its memory; the next call
    // allocates normally and tries again.
    if (pool) pool_.reset(pool, UninitPool);
    return result;
}
