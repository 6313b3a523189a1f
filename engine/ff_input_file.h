#pragma once
// One source file of a conversion: its demuxer, the decoders of the streams that are converted
// and the decoded frames that wait for the encoders. Owned by FfTranscoder.

#include "engine/ff_libav.h"

#include <memory>
#include <vector>

struct FfInputFile {
    // Members are released bottom-up: frames, then decoders, then the demuxer.
    std::shared_ptr<AVFormatContext> format;
    // One slot per stream; empty until the stream's decoder is opened.
    std::vector<std::shared_ptr<AVCodecContext>> decoders;
    // Decoded frames of current_stream, not yet encoded.
    std::vector<std::shared_ptr<AVFrame>> frames;
    // Reading reached the end of the file and every decoder gave up its last frames.
    bool finished = false;
    // Reading reached the end of the file; the decoders are being drained.
    bool end_of_input = false;
    // The stream of the last packet read or of the frames being drained; -1 before the first.
    int current_stream = -1;
    // The next decoder to drain at the end of the input.
    std::size_t next_drain = 0;
};
