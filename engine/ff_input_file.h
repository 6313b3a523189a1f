#pragma once
// One source file of a conversion: its demuxer, the decoders of the streams that are converted,
// the worker that reads and decodes it ahead, and the decoded frames that wait for the encoders.
// Owned by FfTranscoder.

#include "engine/ff_decode_worker.h"
#include "engine/ff_libav.h"

#include <memory>
#include <vector>

struct FfInputFile {
    // Members are released bottom-up: the worker (stopped first, as it uses the decoders and the
    // demuxer), the waiting frames, then the decoders, then the demuxer.
    std::shared_ptr<AVFormatContext> format;
    // One slot per stream; empty until the stream's decoder is opened.
    std::vector<std::shared_ptr<AVCodecContext>> decoders;
    // Frames of one stream (waiting.stream), not yet encoded.
    FfDecodedBatch waiting;
    // Every packet was read and every decoder gave up its last frames.
    bool finished = false;
    // The time zero of its output streams is set.
    bool started = false;
    // Started by the first step; from then on only it touches the demuxer and the decoders.
    std::unique_ptr<FfDecodeWorker> worker;
};
