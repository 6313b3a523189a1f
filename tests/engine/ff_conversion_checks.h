#pragma once
// Conversions for the engine's tests and what they measure of an output: its packets, its decoded
// frames and where its sound lies against its pictures, read with plain FFmpeg calls as FFmpeg's
// own programs read a file. The libraries must be bound (test::BindSystemFfmpeg).

#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"
#include "engine/ff_transcoder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct AVFrame;

namespace test {

// Settings of an output's pictures (128x96, yuv420p) and of its sound.
std::shared_ptr<FfStreamVideo> Video(const std::string& codec, RateMode mode, int value,
                                     int gop = 12);
std::shared_ptr<FfStreamAudio> Audio(const std::string& codec, RateMode mode, int value,
                                     const char* sampleFmt);
std::shared_ptr<FfStreamVideo> WithProfile(const std::shared_ptr<FfStreamVideo>& video,
                                           const char* profile);

struct Outcome {
    bool opened = false;
    int steps = 0;
    std::vector<double> progress;
    int errorCode = 0;
    std::string errorText;
    double finalProgress = 0;
};

// Opens, steps to the end (or maxSteps) and finishes, as the encoding queue does.
Outcome Convert(const std::filesystem::path& source, const std::filesystem::path& target,
                std::shared_ptr<FfStreamVideo> video, std::shared_ptr<FfStreamAudio> audio,
                const std::string& muxer, int maxSteps = -1,
                FfPipeline pipeline = FfPipeline::Threaded);

// The file's length as the probe reports it.
double ProbeDuration(const std::filesystem::path& file);

// Every codec and container pair of the shipped presets that Debian's FFmpeg can encode, with
// the presets' rate settings (bit rates as the tracks carry them, in bit/s).
struct PresetCase {
    const char* preset;
    const char* muxer;
    const char* extension;
    const char* videoCodec;  // empty: audio only
    RateMode videoMode;
    int videoValue;
    int gop;
    const char* audioCodec;
    RateMode audioMode;
    int audioValue;
    const char* sampleFmt;
    // What the probe of the output reports.
    const char* demuxer;
    const char* videoDecoder;
    const char* audioDecoder;
    int sampleRate;
};

inline const PresetCase kPresets[] = {
    {"AVI", "avi", "avi", "mpeg4", RateModeQuality, 3, 12, "libmp3lame", RateModeQuality, 2, "fltp",
     "avi", "mpeg4", "mp3float", 44100},
    {"FLV", "flv", "flv", "flv", RateModeQuality, 3, 12, "libmp3lame", RateModeQuality, 2, "fltp",
     "flv", "flv", "mp3float", 44100},
    {"MKV", "matroska", "mkv", "libx264", RateModeQuality, 20, 12, "libmp3lame", RateModeQuality, 2,
     "fltp", "matroska,webm", "h264", "mp3float", 44100},
    {"MP4", "mp4", "mp4", "libx264", RateModeQuality, 20, 12, "aac", RateModeQuality, 8, "fltp",
     "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 44100},
    {"MPEG-1", "mpeg", "mpg", "mpeg1video", RateModeQuality, 3, 12, "libmp3lame", RateModeQuality,
     2, "fltp", "mpeg", "mpeg1video", "mp3float", 44100},
    {"MPEG-2", "mpeg", "mpg", "mpeg2video", RateModeQuality, 3, 12, "libmp3lame", RateModeQuality,
     2, "fltp", "mpeg", "mpeg2video", "mp3float", 44100},
    {"OGV", "ogg", "ogv", "libtheora", RateModeQuality, 7, 12, "libvorbis", RateModeQuality, 7,
     "fltp", "ogg", "theora", "vorbis", 44100},
    {"WebM", "webm", "webm", "libvpx", RateModeQuality, 3, 128, "libvorbis", RateModeQuality, 7,
     "fltp", "matroska,webm", "vp8", "vorbis", 44100},
    {"WMV", "asf", "wmv", "wmv2", RateModeQuality, 3, 12, "wmav2", RateModeConstantBitRate, 192000,
     "fltp", "asf", "wmv2", "wmav2", 44100},
    {"AAC", "adts", "aac", "", RateModeQuality, 0, 0, "aac", RateModeQuality, 8, "fltp", "aac", "",
     "aac", 44100},
    {"AC3", "ac3", "ac3", "", RateModeQuality, 0, 0, "ac3", RateModeConstantBitRate, 192000, "fltp",
     "ac3", "", "ac3", 44100},
    {"ALAC", "ipod", "m4a", "", RateModeQuality, 0, 0, "alac", RateModeCompressionLevel, 1, "s16p",
     "mov,mp4,m4a,3gp,3g2,mj2", "", "alac", 44100},
    {"DTS", "dts", "dts", "", RateModeQuality, 0, 0, "dca", RateModeConstantBitRate, 768000, "s32",
     "dts", "", "dca", 44100},
    {"FLAC", "flac", "flac", "", RateModeQuality, 0, 0, "flac", RateModeCompressionLevel, 8, "s16",
     "flac", "", "flac", 44100},
    {"M4A", "ipod", "m4a", "", RateModeQuality, 0, 0, "aac", RateModeQuality, 8, "fltp",
     "mov,mp4,m4a,3gp,3g2,mj2", "", "aac", 44100},
    {"MP2", "mp2", "mp2", "", RateModeQuality, 0, 0, "libtwolame", RateModeConstantBitRate, 192000,
     "fltp", "mp3", "", "mp2", 44100},
    {"MP3", "mp3", "mp3", "", RateModeQuality, 0, 0, "libmp3lame", RateModeQuality, 2, "fltp",
     "mp3", "", "mp3float", 44100},
    // Opus and Speex take neither 44100 Hz nor anything below it in their lists: the nearest rate.
    {"Opus", "opus", "opus", "", RateModeQuality, 0, 0, "libopus", RateModeAverageBitRate, 192000,
     "flt", "ogg", "", "opus", 48000},
    {"OGG", "ogg", "ogg", "", RateModeQuality, 0, 0, "libvorbis", RateModeQuality, 7, "fltp", "ogg",
     "", "vorbis", 44100},
    {"Speex", "spx", "spx", "", RateModeQuality, 0, 0, "libspeex", RateModeQuality, 7, "s16", "ogg",
     "", "speex", 32000},
    {"WAV", "wav", "wav", "", RateModeQuality, 0, 0, "pcm_s16le", RateModeCompressionLevel, 0,
     "s16", "wav", "", "pcm_s16le", 44100},
    {"WMA", "asf", "wma", "", RateModeQuality, 0, 0, "wmav2", RateModeConstantBitRate, 192000,
     "fltp", "asf", "", "wmav2", 44100},
};

// The preset of that name in kPresets.
const PresetCase& FindPreset(const std::string& name);
// The settings the preset gives an output.
std::shared_ptr<FfStreamVideo> VideoOf(const PresetCase& preset);
std::shared_ptr<FfStreamAudio> AudioOf(const PresetCase& preset);

// Decodes every packet of a file: the frames of each media type, and the packets or frames that
// failed to read or decode.
struct Decoded {
    int videoFrames = 0;
    int audioFrames = 0;
    int failures = 0;
    // The pictures' presentation times in seconds, in the order they were decoded; a picture
    // without a time has none here.
    std::vector<double> pictureTimes;
};
Decoded DecodeEverything(const std::filesystem::path& file);

// Where the sound lies against the pictures, in seconds from the first picture. Measured on the
// decoded samples, so that what a container only implies (AVI counts samples) is measured too.
struct SoundPlaces {
    // The first sample louder than a whisper.
    double onset = 0;
    // The longest stretch after the onset without sound (no samples, or quiet ones) of at least
    // 0.2 s; both 0 when there is none.
    double gapStart = 0;
    double gapEnd = 0;
    // Where the last sample ends, and where the last picture does.
    double soundEnd = 0;
    double pictureEnd = 0;
};

std::ostream& operator<<(std::ostream& out, const SoundPlaces& p);
SoundPlaces MeasureSound(const std::filesystem::path& file);

// Decodes the file's first picture and sound streams (those av_find_best_stream picks) to their
// ends, handing each decoded frame to its stream's sink with its time in seconds of the stream: a
// picture without a time is left out, a sound frame without one follows the one before. Without a
// sound sink the pictures alone. The picture stream's frame length (1 / r_frame_rate); negative,
// and the test failed, when the file cannot be read or lacks a stream asked for.
using FrameSink = std::function<void(const AVFrame* frame, double seconds)>;
double DecodePicturesAndSound(const std::filesystem::path& file, const FrameSink& picture,
                              const FrameSink& sound);
// The first channel's sample i of a decoded sound frame of the formats the tests' decoders give
// (float or 16-bit, planar or not), from -1 to 1.
double FirstChannelSample(const AVFrame* frame, int i);

// Per output stream: how many packets and a hash over each packet's timestamps, flags and bytes.
std::vector<std::pair<int, std::uint64_t>> PacketDigests(const std::filesystem::path& file);

}  // namespace test
