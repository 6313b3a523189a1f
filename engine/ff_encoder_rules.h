#pragma once
// The value rules of the encoder set-up that need no FFmpeg call: picture size, sample rate,
// bit rate and sample format choices. Pure functions, safe from any thread.

#include "engine/ff_libav.h"
#include "engine/ff_stream_video.h"

#include <cstdint>

struct FfFrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FfFrameSize&) const = default;
};

// The output picture for a box (the settings' width and height) and a source size under the
// zoom rule (0 fill the box, 1 fit the width, 2 fit the height, 3 fit inside the box); the
// source size when any of the four is below 1. Both sides are rounded down to even.
FfFrameSize FitFrameSize(int boxWidth, int boxHeight, int srcWidth, int srcHeight, int zoom);

// A stream's pixel shape (width to height of one sample): the container's when it names one,
// else the codec's; 0/1 when neither does.
AVRational SourceSampleAspect(const AVStream* stream);

// The wanted rate when the encoder lists none (null) or lists it; otherwise the nearest listed
// rate, the higher one on a tie. Never 0 while the list has an entry.
int NearestSampleRate(int wanted, const int* supported);

// The FLV muxer only takes 11025, 22050 and 44100 Hz.
int FlvSampleRate(int rate);
// The muxer counts each stream's pictures from the file's start (AVI): it has no time at which a
// stream starts, and fills only the gaps after a stream's first picture.
bool CountsPicturesFromTheStart(const char* muxer);

// How many ticks of the output's rate a picture may come behind the last one written and still be
// written, on the next tick; one further behind is left out. The ffmpeg program's margins: 1.1 in
// a container it fills at a constant rate, 0.6 in one that keeps times (those that say so, and
// AVI, whose index can mark a tick empty).
double TicksAPictureMayLag(const AVOutputFormat* format);

// Whether the container keeps each picture's time (those that say so, and AVI), where the ffmpeg
// program's output is filled at a constant rate otherwise.
bool KeepsPictureTimes(const AVOutputFormat* format);

// The video encoder's bit rate in bit/s: the value as it stands in constant bit rate mode (the
// track's settings carry bit/s there); average bit rate mode carries kbit/s.
std::int64_t VideoBitRate(const FfStreamVideo& settings);

// MPEG audio Layer II rates: the first table entry not below the rate, from the full-rate table
// at 32000 Hz and above, the low-rate table below.
std::int64_t SnapLayer2BitRate(std::int64_t bitRate, int sampleRate);

// FFmpeg's AAC encoder refuses more than 6144 bits per channel and frame; such a rate is cut to
// just below that limit. A rate of 0 Hz leaves the bit rate as it is.
std::int64_t CapAacBitRate(int channels, int sampleRate, std::int64_t bitRate);

// The wanted format when the encoder lists none (null) or lists it; else the first listed one in
// the order fltp, flt, s16p, s16, s32p, s32, dblp, dbl, u8p, u8; -1 when none is listed.
int PreferredSampleFormat(int wanted, const AVSampleFormat* supported);
