#pragma once
// Picture size and pixel format conversion for one video output stream. Used by one thread at a
// time; the scaling itself may spread over threads of its own.

#include "engine/ff_libav.h"

#include <memory>

class SwsHelper {
public:
    // 0, or AVERROR_UNKNOWN when the destination format is -1 or the scaling context cannot be
    // made (also when libswscale is not bound); the holder stays empty on failure. Equal geometry
    // and format need no scaling context. A source of unknown format or size (-1, 0: the probe
    // decoded no picture) is set up from its first picture. threads: how many threads share each
    // picture's rows, 0 for one per core; the picture is the same with any number.
    static int Create(int srcWidth, int srcHeight, int srcFormat, int dstWidth, int dstHeight,
                      int dstFormat, int threads, std::shared_ptr<SwsHelper>& holder);

    // A new frame of the destination geometry and format holding the source picture, handed to
    // the caller (free it with av_frame_free). A source whose geometry or format differs from
    // the one set up (a stream that changes size midway) gets a scaling context of its own.
    // 0 or more on success, or a negative FFmpeg code.
    int Scale(const AVFrame* source, AVFrame** out);
    // The pictures of the source set up so far are converted, not passed on by reference; a
    // source not known yet most likely needs converting.
    bool Converts() const { return context_ != nullptr || !SourceKnown(); }

private:
    bool SourceKnown() const { return srcFormat_ != -1 && srcWidth_ > 0 && srcHeight_ > 0; }
    int UseSource(int width, int height, int format);
    // Gives the frame (destination geometry and format set) its picture buffer.
    int GetBuffer(AVFrame* frame);

    int srcWidth_ = 0;
    int srcHeight_ = 0;
    int srcFormat_ = -1;
    int dstWidth_ = 0;
    int dstHeight_ = 0;
    int dstFormat_ = -1;
    int threads_ = 1;
    std::shared_ptr<SwsContext> context_;
    // The destination pictures' buffers, once the first picture showed their layout: a buffer
    // the encoder has let go of serves again, its pages mapped and warm, where a new one would
    // be faulted in page by page while the scaler's threads write it. Buffers still held when
    // the helper goes are freed when their last frame lets go of them.
    std::shared_ptr<AVBufferPool> pool_;
    int planes_ = 0;
    int planeOffsets_[AV_NUM_DATA_POINTERS] = {};
    int planeLinesizes_[AV_NUM_DATA_POINTERS] = {};
};
