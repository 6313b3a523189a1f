/*
 * Picks encoder settings that the encoder and container can take from what the settings ask for
 * and the source offers. Each function works only on its arguments and constant tables, so there
 * is no order of calls to keep. Values that already fit come back unchanged, and the others move
 * to a nearby allowed one. The container questions at the end build on one another: the lag margin
 * follows from whether times are kept, which in turn counts AVI as keeping them.
 */
#include "engine/ff_encoder_rules.h"

#include <array>
#include <cstdlib>
#include <cstring>

FfFrameSize FitFrameSize(int boxWidth, int boxHeight, int srcWidth, int srcHeight, int zoom) {
    FfFrameSize size{srcWidth, srcHeight};
    if (boxWidth >= 1 && boxHeight >= 1 && srcWidth >= 1 && srcHeight >= 1) {
        // 64-bit products: a large box times a large source overflows 32 bits.
        auto scaled = [](int a, int b, int c) {
            // Multiplies before dividing so the ratio is not lost to integer division; the result
            // is cut, not rounded: 1000 * 1080 / 1920 gives 562.
            return static_cast<int>(static_cast<std::int64_t>(a) * b / c);
        };
        switch (zoom) {
        case 1: size = {boxWidth, scaled(boxWidth, srcHeight, srcWidth)}; break;
        case 2: size = {scaled(srcWidth, boxHeight, srcHeight), boxHeight}; break;
        case 3:
            // A box at least as wide in shape as the source is limited by its height. A 640x480
            // source in a 1280x720 box (1.78 against 1.33) becomes 960x720.
            if (static_cast<float>(boxWidth) / static_cast<float>(boxHeight) >=
                static_cast<float>(srcWidth) / static_cast<float>(srcHeight)) {
                size = {scaled(srcWidth, boxHeight, srcHeight), boxHeight};
            } else {
                size = {boxWidth, scaled(boxWidth, srcHeight, srcWidth)};
            }
            break;
        default: size = {boxWidth, boxHeight}; break;
        }
    }
    // Clearing the lowest bit makes 853 into 852. It also applies to the source size kept when the
    // box is unusable.
    size.width &= ~1;
    size.height &= ~1;
    return size;
}

AVRational SourceSampleAspect(const AVStream* stream) {
    // FFmpeg writes an unknown shape as 0/1, so both parts must be positive before a value is
    // taken.
    auto known = [](AVRational r) { return r.num > 0 && r.den > 0; };
    if (known(stream->sample_aspect_ratio)) return stream->sample_aspect_ratio;
    if (stream->codecpar && known(stream->codecpar->sample_aspect_ratio))
        return stream->codecpar->sample_aspect_ratio;
    return AVRational{0, 1};
}

int NearestSampleRate(int wanted, const int* supported) {
    if (!supported || supported[0] == 0) return wanted;
    int best = supported[0];
    // The list ends with a 0 entry. With 44100 and 48000 listed, 46050 lies 1950 from both and
    // gives 48000, in whichever order they stand.
    for (const int* rate = supported; *rate != 0; ++rate) {
        if (*rate == wanted) return wanted;
        long distance = std::labs(static_cast<long>(*rate) - wanted);
        long bestDistance = std::labs(static_cast<long>(best) - wanted);
        if (distance < bestDistance || (distance == bestDistance && *rate > best)) best = *rate;
    }
    return best;
}

int FlvSampleRate(int rate) {
    if (rate == 11025 || rate == 22050 || rate == 44100) return rate;
    // Other rates go by range, not by distance: 8000 gives 11025, 16000 gives 22050, and 32000 or
    // 48000 gives 44100.
    if (rate < 16000) return 11025;
    if (rate < 32000) return 22050;
    return 44100;
}

std::int64_t VideoBitRate(const FfStreamVideo& settings) {
    // Widened before the multiplication, since a large kbit/s value times 1000 can pass 32 bits.
    if (settings.mode == RateModeAverageBitRate) return std::int64_t{settings.mode_value} * 1000;
    return settings.mode_value;
}

std::int64_t SnapLayer2BitRate(std::int64_t bitRate, int sampleRate) {
    static constexpr std::array<int, 15> kFullRate = {0,   32,  48,  56,  64,  80,  96, 112,
                                                      128, 160, 192, 224, 256, 320, 384};
    static constexpr std::array<int, 15> kLowRate = {0,  8,  16, 24,  32,  40,  48, 56,
                                                     64, 80, 96, 112, 128, 144, 160};
    const auto& table = sampleRate >= 32000 ? kFullRate : kLowRate;
    // The fraction of a kbit is dropped first, so 128500 counts as 128 and stays at 128000, while
    // 200000 at 48000 Hz goes up to 224000. The leading 0 entry is met only by rates below 1000.
    std::int64_t kbps = bitRate / 1000;
    for (int entry : table) {
        if (entry >= kbps) return std::int64_t{entry} * 1000;
    }
    // Above the table's end the highest entry is used: 384000, or 160000 for the low rates.
    return std::int64_t{table.back()} * 1000;
}

std::int64_t CapAacBitRate(int channels, int sampleRate, std::int64_t bitRate) {
    if (sampleRate <= 0) return bitRate;
    // A frame holds 1024 samples, so the right side is the bits per frame. Stereo at 44100 Hz may
    // have 12288; 600000 bit/s needs 13931 and is cut to 6 * 2 * 44100 - 1 = 529199.
    if (std::int64_t{channels} * 6144 < bitRate * 1024 / sampleRate) {
        return std::int64_t{6} * channels * sampleRate - 1;
    }
    return bitRate;
}

int PreferredSampleFormat(int wanted, const AVSampleFormat* supported) {
    if (!supported) return wanted;
    auto listed = [supported](int format) {
        // The list ends with AV_SAMPLE_FMT_NONE, so an empty list matches nothing and the result
        // is -1.
        for (const AVSampleFormat* f = supported; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == format) return true;
        }
        return false;
    };
    if (listed(wanted)) return wanted;
    static constexpr AVSampleFormat kPreference[] = {
        AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16,
        AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_DBLP, AV_SAMPLE_FMT_DBL,
        AV_SAMPLE_FMT_U8P,  AV_SAMPLE_FMT_U8};
    for (AVSampleFormat format : kPreference) {
        if (listed(format)) return format;
    }
    return -1;
}

bool CountsPicturesFromTheStart(const char* muxer) {
    return muxer && std::strcmp(muxer, "avi") == 0;
}

bool KeepsPictureTimes(const AVOutputFormat* format) {
    // A null format counts as not keeping times, which gives it the wider margin of 1.1 ticks.
    return format &&
           ((format->flags & AVFMT_VARIABLE_FPS) || CountsPicturesFromTheStart(format->name));
}

double TicksAPictureMayLag(const AVOutputFormat* format) {
    return KeepsPictureTimes(format) ? 0.6 : 1.1;
}
