#pragma once
// One stream of the output file: where its frames come from, its encoder and what converts the
// frames for it. Owned by FfTranscoder.

#include "engine/ff_libav.h"
#include "engine/swr_helper.h"
#include "engine/sws_helper.h"

#include <cstdint>
#include <memory>

struct FfOutputStream {
    int source_file = 0;
    int source_stream = 0;
    // The source stream's time base, the unit of its frames' timestamps.
    AVRational source_time_base{0, 1};
    // Timestamp in the encoder's time base for the next frame that has none of its own
    // (video) or for the next audio frame.
    std::int64_t next_pts = 0;
    // The output's time zero in the source stream's time base: the same instant for every output
    // stream of one source file. Unknown until the first timestamp when the source states no
    // start, and for pictures without sound (their first picture is zero then).
    std::int64_t origin = AV_NOPTS_VALUE;
    // Audio only: the sound is placed by its timestamps against the pictures of the output (a gap
    // or a late start becomes silence). Without pictures it runs on from zero.
    bool keeps_time = false;
    // Where the source's stated length ends, in the source stream's time base: no silence reaches
    // past it. Unknown: no gap is filled.
    std::int64_t source_end = AV_NOPTS_VALUE;
    // The last video pts handed to the encoder; timestamps must rise strictly.
    std::int64_t last_video_pts = AV_NOPTS_VALUE;
    std::int64_t last_muxed_dts = AV_NOPTS_VALUE;
    // The end of the latest packet written, in the output stream's time base.
    std::int64_t end_pts = 0;
    std::shared_ptr<AVCodecContext> encoder;
    // The encoder was told that no more frames come.
    bool draining = false;
    // Audio only: the converter when the frames' format differs from the encoder's (null
    // otherwise), the frame format the stream is set up for, and the FIFO that cuts the
    // encoder's frames.
    std::shared_ptr<SwrHelper> resampler;
    int audio_in_format = -1;
    int audio_in_rate = 0;
    std::uint64_t audio_in_layout = 0;
    int audio_in_channels = 0;
    bool resampler_drained = false;
    // Audio only: frames of a shape the converter cannot take, dropped as damage.
    std::int64_t dropped_frames = 0;
    std::shared_ptr<AVAudioFifo> fifo;
    // Video only; used by the source's decode worker while the conversion runs.
    std::shared_ptr<SwsHelper> scaler;
};
