#pragma once
// One stream of the output file: where its frames come from, its encoder and what converts the
// frames for it. Owned by FfTranscoder.

#include "app/decode_refusals.h"
#include "engine/ff_libav.h"
#include "engine/ff_stream_timeline.h"
#include "engine/swr_helper.h"
#include "engine/sws_helper.h"

#include <cstdint>
#include <memory>

// The shape of sound frames: what the converter is set up for or refused.
struct FfAudioShape {
    int format = -1;
    int rate = 0;
    int channels = 0;
    std::uint64_t layout = 0;  // a native layout's mask; 0 for any other order
    bool operator==(const FfAudioShape&) const = default;
};

struct FfOutputStream {
    int source_file = 0;
    int source_stream = 0;
    // Where the stream's frames lie in time: its zero, shared with the source's other output
    // streams, and the place its frames keep.
    FfStreamTimeline timeline;
    // Timestamp in the encoder's time base for the next frame that has none of its own
    // (video) or for the next audio frame.
    std::int64_t next_pts = 0;
    // The last video pts handed to the encoder; timestamps must rise strictly.
    std::int64_t last_video_pts = AV_NOPTS_VALUE;
    // Video only: pictures left out, as they came faster than the output's frame rate.
    int dropped_pictures = 0;
    // Video only, in a container filled at a constant rate: the latest of them, while no picture
    // came after it. It stands before a picture that comes late.
    std::shared_ptr<AVFrame> passed_picture;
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
    FfAudioShape audio_in;
    bool resampler_drained = false;
    // Audio only: the frames the converter refused (a shape it cannot take is damage, dropped as
    // a refused packet is, by the same rule), the last shape it refused, with its answer, so that
    // it is not asked again for each frame of that shape, and whether the sound is left out (it
    // could not be decoded or converted at all, beside pictures that go on).
    DecodeRefusals conversions{/*untilTheEnd=*/true};
    FfAudioShape refused_shape;
    int refused_code = 0;
    bool left_out = false;
    std::shared_ptr<AVAudioFifo> fifo;
    // Video only; used by the source's decode worker while the conversion runs.
    std::shared_ptr<SwsHelper> scaler;
};
