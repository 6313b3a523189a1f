/*
 * Runs test conversions through the engine's transcoder and measures their outputs by decoding
 * them or hashing their packets. Convert drives one transcoder from opening to finishing and
 * gathers its state in an Outcome. The measuring functions work on files alone: each opens its own
 * input, frees what it allocated and keeps nothing between calls. DecodePicturesAndSound turns
 * timestamps into seconds and hands frames to sinks, and MeasureSound builds on it, feeding a
 * SoundFollower and then shifting its results to the first picture. A failed check marks the
 * running test as failed but still returns a value, so callers go on.
 */
#include "tests/engine/ff_conversion_checks.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_info.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_test_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace test {

std::shared_ptr<FfStreamVideo> Video(const std::string& codec, RateMode mode, int value, int gop) {
    auto video = std::make_shared<FfStreamVideo>();
    video->codec_name = codec;
    video->width = 128;
    video->height = 96;
    video->pix_fmt = FfGetPixFmt("yuv420p");
    video->mode = mode;
    video->mode_value = value;
    video->gop_size = gop;
    return video;
}

std::shared_ptr<FfStreamAudio> Audio(const std::string& codec, RateMode mode, int value,
                                     const char* sampleFmt) {
    auto audio = std::make_shared<FfStreamAudio>();
    audio->codec_name = codec;
    audio->sample_fmt = FfGetSampleFmt(sampleFmt);
    audio->mode = mode;
    audio->mode_value = value;
    return audio;
}

// The settings are copied before the profile is set, so the object passed in keeps its own profile
// and can serve further conversions.
std::shared_ptr<FfStreamVideo> WithProfile(const std::shared_ptr<FfStreamVideo>& video,
                                           const char* profile) {
    auto copy = std::make_shared<FfStreamVideo>(*video);
    copy->profile = profile;
    return copy;
}

// Opens, steps to the end (or maxSteps) and finishes, as the encoding queue does.
Outcome Convert(const std::filesystem::path& source, const std::filesystem::path& target,
                std::shared_ptr<FfStreamVideo> video, std::shared_ptr<FfStreamAudio> audio,
                const std::string& muxer, int maxSteps, FfPipeline pipeline) {
    Outcome run;
    FfTranscoder transcoder(pipeline);
    // The output is opened only after the input has opened; if either fails no step is taken, and
    // the error is still read below.
    run.opened = transcoder.OpenInput(WideFromPath(source)) &&
                 transcoder.OpenOutput(WideFromPath(target), video, audio, muxer);
    if (run.opened) {
        // Only steps that return true are counted, so the call that reports the end adds neither a
        // step nor a progress entry. With maxSteps 0 nothing is stepped; a negative value sets no
        // limit.
        while ((maxSteps < 0 || run.steps < maxSteps) && transcoder.Step()) {
            ++run.steps;
            run.progress.push_back(transcoder.GetProgressSeconds());
        }
    }
    // Finish runs even when opening failed or maxSteps cut the run short. The error and the final
    // progress are read after it, so they show the state it leaves.
    transcoder.Finish();
    run.errorCode = transcoder.GetErrorCode();
    run.errorText = transcoder.GetErrorText();
    run.finalProgress = transcoder.GetProgressSeconds();
    return run;
}

double ProbeDuration(const std::filesystem::path& file) {
    FfInfo info;
    EXPECT_TRUE(info.Open(WideFromPath(file))) << file;
    return info.GetDurationSeconds();
}

const PresetCase& FindPreset(const std::string& name) {
    const auto found = std::find_if(std::begin(kPresets), std::end(kPresets),
                                    [&](const PresetCase& p) { return p.preset == name; });
    if (found == std::end(kPresets)) ADD_FAILURE() << "no preset " << name;
    // The function returns a reference, so an unknown name needs some preset to refer to: the
    // first one serves, with the test already marked as failed.
    return found == std::end(kPresets) ? kPresets[0] : *found;
}

// For an audio-only preset this gives settings with an empty codec name, not a null pointer.
std::shared_ptr<FfStreamVideo> VideoOf(const PresetCase& c) {
    return Video(c.videoCodec, c.videoMode, c.videoValue, c.gop);
}

std::shared_ptr<FfStreamAudio> AudioOf(const PresetCase& c) {
    return Audio(c.audioCodec, c.audioMode, c.audioValue, c.sampleFmt);
}

std::ostream& operator<<(std::ostream& out, const SoundPlaces& p) {
    return out << "onset " << p.onset << ", gap " << p.gapStart << " to " << p.gapEnd
               << ", sound end " << p.soundEnd << ", pictures end " << p.pictureEnd;
}

double FirstChannelSample(const AVFrame* frame, int i) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    // Interleaved formats keep all channels in one buffer, so sample 5 of a stereo frame's first
    // channel lies at index 10. In planar formats extended_data[0] holds the first channel alone,
    // and the index is 5.
    const int index = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_S16
                          ? i * frame->ch_layout.nb_channels
                          : i;
    switch (format) {
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(frame->extended_data[0])[index];
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so one loudness
        // threshold fits both sample types.
        return reinterpret_cast<const std::int16_t*>(frame->extended_data[0])[index] / 32768.0;
    default: ADD_FAILURE() << "sample format " << frame->format; return 0;
    }
}

// Follows the decoded sound: its onset, its longest gap after it and its end, in seconds of the
// stream.
class SoundFollower {
public:
    // Frames must come in stream order, since a hole is found by comparing a frame's start with
    // the end of the one before.
    void Take(const AVFrame* frame, double start) {
        // The allowance of one sample period absorbs small rounding. With sound ending at 5 s and
        // the next frame at 12 s, the quiet starts at 5, and the first loud sample at 12 closes a
        // gap of 7 s. If it was quiet already, the earlier start stands, so silence and missing
        // samples join into one gap.
        if (end_ >= 0 && start > end_ + 1.0 / frame->sample_rate && quietSince_ < 0) {
            // No samples for a while: as quiet as silence.
            quietSince_ = end_;
        }
        for (int i = 0; i < frame->nb_samples; ++i) {
            const double at = start + static_cast<double>(i) / frame->sample_rate;
            if (std::fabs(FirstChannelSample(frame, i)) < kWhisper) {
                if (quietSince_ < 0) quietSince_ = at;
            } else if (onset_ < 0) {
                // Quiet before the first loud sample is forgotten here, so a silent lead-in never
                // counts as a gap.
                onset_ = at;
                quietSince_ = -1;
            } else {
                EndQuiet(at);
            }
        }
        end_ = start + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    }
    double End() const { return end_; }
    double Onset() const { return onset_; }
    double GapStart() const { return gapStart_; }
    double GapEnd() const { return gapEnd_; }

private:
    // Called for every loud sample after the onset. Quiet that lasts to the end of the stream
    // never gets here and so is not reported as a gap.
    void EndQuiet(double at) {
        // A waveform passing through zero is also quiet for a few samples; the least length
        // discards those moments. Of the rest the longest wins, and of two equal ones the first:
        // after a gap of 0.3 s, one of 0.5 s replaces it and one of 0.25 s does not.
        if (quietSince_ >= 0 && at - quietSince_ >= kLeastGap &&
            at - quietSince_ > gapEnd_ - gapStart_) {
            gapStart_ = quietSince_;
            gapEnd_ = at;
        }
        quietSince_ = -1;
    }
    static constexpr double kWhisper = 0.02;
    static constexpr double kLeastGap = 0.2;
    // For the first three, -1 means not yet: no frame taken, no loud sample heard, not quiet at
    // present. Gap times that are both 0 mean that no gap was found.
    double end_ = -1, onset_ = -1, quietSince_ = -1, gapStart_ = 0, gapEnd_ = 0;
};

// Both streams are decoded in one pass over the file, so calls to the two sinks interleave. A
// frame is released as soon as its sink returns; a sink that needs the data later must copy or
// reference it.
double DecodePicturesAndSound(const std::filesystem::path& file, const FrameSink& picture,
                              const FrameSink& sound) {
    AVFormatContext* format = test::OpenTestInput(file);
    if (!format) return -1;
    const int streams[2] = {
        g_ffFormat.av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0),
        sound ? g_ffFormat.av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
              : -1};
    if (streams[0] < 0 || (sound && streams[1] < 0)) {
        ADD_FAILURE() << file << " lacks pictures or sound";
        g_ffFormat.avformat_close_input(&format);
        return -1;
    }
    const int used = sound ? 2 : 1;
    AVCodecContext* decoders[2] = {};
    for (int which = 0; which < used; ++which) {
        const AVStream* stream = format->streams[streams[which]];
        const AVCodec* codec = g_ffCodec.avcodec_find_decoder(stream->codecpar->codec_id);
        decoders[which] = g_ffCodec.avcodec_alloc_context3(codec);
        g_ffCodec.avcodec_parameters_to_context(decoders[which], stream->codecpar);
        // Decoders that trim samples at the start of a stream need this time base to move the
        // frame's timestamp along with them.
        decoders[which]->pkt_timebase = stream->time_base;
        EXPECT_GE(g_ffCodec.avcodec_open2(decoders[which], codec, nullptr), 0) << file;
    }
    const AVStream* video = format->streams[streams[0]];
    const double pictureBase = av_q2d(video->time_base);
    // The inverse of the frame rate: 25 pictures a second give 0.04 s.
    const double pictureSeconds = av_q2d(av_inv_q(video->r_frame_rate));
    const double soundBase = sound ? av_q2d(format->streams[streams[1]]->time_base) : 0;
    double soundEnd = 0;
    AVFrame* frame = g_ffUtil.av_frame_alloc();
    auto receive = [&](int which) {
        while (g_ffCodec.avcodec_receive_frame(decoders[which], frame) >= 0) {
            const std::int64_t ts = frame->best_effort_timestamp;
            if (which == 1) {
                // A sound frame without a timestamp starts where the previous one ended, or at 0
                // if it is the first. After 1024 samples at 44100 Hz that is about 0.023 s later.
                const double at = ts != AV_NOPTS_VALUE ? static_cast<double>(ts) * soundBase
                                                       : soundEnd;
                sound(frame, at);
                soundEnd = at + static_cast<double>(frame->nb_samples) / frame->sample_rate;
            } else if (ts != AV_NOPTS_VALUE) {
                picture(frame, static_cast<double>(ts) * pictureBase);
            }
            g_ffUtil.av_frame_unref(frame);
        }
    };
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    for (int result = 0; result != AVERROR_EOF;) {
        result = g_ffFormat.av_read_frame(format, packet);
        // A damaged transport stream asks to be read on after the damage.
        if (result == AVERROR(EAGAIN)) continue;
        if (result < 0) break;
        for (int which = 0; which < used; ++which) {
            // A packet the decoder refuses is passed over, so damage costs its own frames and the
            // reading goes on. Fetching all ready frames after each packet leaves the decoder room
            // for the next.
            if (packet->stream_index == streams[which] &&
                g_ffCodec.avcodec_send_packet(decoders[which], packet) >= 0) {
                receive(which);
            }
        }
        g_ffCodec.av_packet_unref(packet);
    }
    for (int which = 0; which < used; ++which) {
        // A null packet starts draining: decoders hold frames back for reordering, and without
        // this the last pictures would be missing. It must come before the context is freed.
        g_ffCodec.avcodec_send_packet(decoders[which], nullptr);
        receive(which);
        g_ffCodec.avcodec_free_context(&decoders[which]);
    }
    g_ffCodec.av_packet_free(&packet);
    g_ffUtil.av_frame_free(&frame);
    g_ffFormat.avformat_close_input(&format);
    return pictureSeconds;
}

SoundPlaces MeasureSound(const std::filesystem::path& file) {
    SoundPlaces places;
    double firstPicture = -1, lastPicture = 0;
    SoundFollower sound;
    const double pictureSeconds = DecodePicturesAndSound(
        file,
        [&](const AVFrame*, double at) {
            // The minimum and maximum make the result independent of the order in which pictures
            // arrive.
            if (firstPicture < 0 || at < firstPicture) firstPicture = at;
            lastPicture = std::max(lastPicture, at);
        },
        [&](const AVFrame* frame, double at) { sound.Take(frame, at); });
    if (pictureSeconds < 0) return places;

    EXPECT_GE(firstPicture, 0) << file;
    EXPECT_GE(sound.Onset(), 0) << file;
    // Negative when the sound begins first: pictures starting at 6 s beside sound from 0 give an
    // onset of -6.
    places.onset = sound.Onset() - firstPicture;
    // Without a gap both places stay 0; shifting them by the first picture would make up a gap
    // position.
    if (sound.GapEnd() > 0) {
        places.gapStart = sound.GapStart() - firstPicture;
        places.gapEnd = sound.GapEnd() - firstPicture;
    }
    places.soundEnd = sound.End() - firstPicture;
    // A picture's time is its start, so one frame length is added: 75 pictures at 25 a second
    // start last at 2.96 s and end at 3 s.
    places.pictureEnd = lastPicture + pictureSeconds - firstPicture;
    return places;
}

Decoded DecodeEverything(const std::filesystem::path& file) {
    Decoded decoded;
    AVFormatContext* format = test::OpenTestInput(file);
    if (!format) return decoded;
    // Indexed by stream number, so a packet's stream_index finds its decoder directly.
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned s = 0; s < format->nb_streams; ++s) {
        const AVCodecParameters* parameters = format->streams[s]->codecpar;
        const AVCodec* codec = g_ffCodec.avcodec_find_decoder(parameters->codec_id);
        decoders[s] = g_ffCodec.avcodec_alloc_context3(codec);
        if (decoders[s]) decoders[s]->pkt_timebase = format->streams[s]->time_base;
        if (g_ffCodec.avcodec_parameters_to_context(decoders[s], parameters) < 0 ||
            g_ffCodec.avcodec_open2(decoders[s], codec, nullptr) < 0)
            ++decoded.failures;
    }
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    AVFrame* frame = g_ffUtil.av_frame_alloc();
    auto receive = [&](AVCodecContext* decoder) {
        int result = 0;
        while ((result = g_ffCodec.avcodec_receive_frame(decoder, frame)) >= 0) {
            const bool video = decoder->codec_type == AVMEDIA_TYPE_VIDEO;
            ++(video ? decoded.videoFrames : decoded.audioFrames);
            if (video && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                decoded.pictureTimes.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                               av_q2d(decoder->pkt_timebase));
            }
            g_ffUtil.av_frame_unref(frame);
        }
        // EAGAIN asks for more packets and EOF ends a drain; both are normal. Any other result
        // ends the loop and counts as one failure.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) ++decoded.failures;
    };
    for (int result = 0; result != AVERROR_EOF;) {
        result = g_ffFormat.av_read_frame(format, packet);
        if (result == AVERROR(EAGAIN)) continue;
        if (result < 0) {
            if (result != AVERROR_EOF) ++decoded.failures;
            break;
        }
        // A packet flagged corrupt is still decoded, so a single bad packet can count more than
        // once: for its flag, for being refused and for a failed frame.
        if (packet->flags & AV_PKT_FLAG_CORRUPT) ++decoded.failures;
        AVCodecContext* decoder = decoders[static_cast<std::size_t>(packet->stream_index)];
        if (g_ffCodec.avcodec_send_packet(decoder, packet) < 0) ++decoded.failures;
        g_ffCodec.av_packet_unref(packet);
        receive(decoder);
    }
    for (AVCodecContext* decoder : decoders) {
        g_ffCodec.avcodec_send_packet(decoder, nullptr);
        receive(decoder);
        // This clears only the loop's copy of the pointer; the vector's entries dangle from here
        // on and must not be used.
        g_ffCodec.avcodec_free_context(&decoder);
    }
    g_ffUtil.av_frame_free(&frame);
    g_ffCodec.av_packet_free(&packet);
    g_ffFormat.avformat_close_input(&format);
    return decoded;
}

// Per output stream: how many packets and a hash over each packet's timestamps, flags and bytes.
std::vector<std::pair<int, std::uint64_t>> PacketDigests(const std::filesystem::path& file) {
    std::vector<std::pair<int, std::uint64_t>> digests;
    AVFormatContext* format = nullptr;
    // The file: prefix keeps a colon in the path from being read as a protocol name.
    if (g_ffFormat.avformat_open_input(&format, ("file:" + file.string()).c_str(), nullptr,
                                       nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << file;
        return digests;
    }
    // Each hash starts from the 64-bit FNV-1a offset basis. Streams are hashed apart, so the order
    // of packets within a stream changes its digest, while the interleaving between streams does
    // not.
    digests.assign(format->nb_streams, {0, 14695981039346656037ull});
    auto mix = [](std::uint64_t& hash, const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    while (g_ffFormat.av_read_frame(format, packet) >= 0) {
        auto& [count, hash] = digests[static_cast<std::size_t>(packet->stream_index)];
        ++count;
        // Gathered as four 64-bit values, the flags widened to match, so the array has no padding
        // bytes that could make equal packets hash differently.
        const std::int64_t fields[] = {packet->pts, packet->dts, packet->duration, packet->flags};
        mix(hash, fields, sizeof fields);
        mix(hash, packet->data, static_cast<std::size_t>(packet->size));
        g_ffCodec.av_packet_unref(packet);
    }
    g_ffCodec.av_packet_free(&packet);
    g_ffFormat.avformat_close_input(&format);
    return digests;
}

}  // namespace test
