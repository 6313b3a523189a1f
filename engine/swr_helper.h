#pragma once
// Sample format, rate and channel conversion for one audio output stream, with the buffer the
// converted samples land in. Used on the transcoding thread only.

#include "engine/ff_libav.h"

#include <cstdint>
#include <memory>
#include <optional>

class SwrHelper {
public:
    ~SwrHelper();
    SwrHelper(const SwrHelper&) = delete;
    SwrHelper& operator=(const SwrHelper&) = delete;

    // 0, or a negative FFmpeg code (-1 when libswresample or libavutil is not bound); the holder
    // stays empty on failure. A layout of 0 stands for the default layout of the channel count;
    // an initial input sample count of 0 sizes the buffer for 10000 input samples.
    static int Create(int inSampleFmt, std::uint64_t inLayout, int inSampleRate, int inChannels,
                      int outSampleRate, int outChannels, int outSampleFmt, std::uint64_t outLayout,
                      int initialInputSamples, std::optional<double> lfeMixLevel,
                      std::shared_ptr<SwrHelper>& holder);

    // Converts count input samples per channel (null planes and 0 drain the converter's delay).
    // Samples per channel written to Output(), or a negative FFmpeg code.
    int Convert(const std::uint8_t* const* input, int count);

    // Samples held back for the next Convert, counted at the output rate; 0 when nothing is
    // bound.
    std::int64_t Pending() const;

    // The converted samples' planes; owned by this object, valid until the next Convert.
    std::uint8_t** Output() const { return buffer_; }

private:
    SwrHelper() = default;

    SwrContext* context_ = nullptr;
    int capacity_ = 0;
    std::uint8_t** buffer_ = nullptr;
    int inSampleRate_ = 0;
    int outSampleRate_ = 0;
    int outChannels_ = 0;
    std::uint64_t outLayout_ = 0;
    int outSampleFmt_ = -1;
};
