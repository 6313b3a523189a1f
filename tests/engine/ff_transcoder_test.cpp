#include "engine/ff_transcoder.h"

#include "app/decode_refusals.h"
#include "app/read_retries.h"
#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_info.h"
#include "engine/ff_log_route.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/engine/ff_refused_pictures.h"
#include "tests/engine/ff_test_input.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_fifo.h"
#include "tests/support/log_lines.h"
#include "tests/support/packet_edit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <utility>

namespace {

using namespace test;

class FfTranscoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::BindSystemFfmpeg());
        // The damaged-input cases make decoders complain; the tests read the results instead.
        g_ffUtil.av_log_set_level(AV_LOG_QUIET);
    }
    test::TempDir dir;
};

TEST_F(FfTranscoderTest, EveryPresetConvertsTheWholeSource) {
    const std::filesystem::path source = test::Media::Get("mp4_h264_aac");
    const test::MediaClip& made = test::Media::Describe("mp4_h264_aac");
    const double sourceDuration = ProbeDuration(source);
    const double frame = static_cast<double>(made.video.rate_den) / made.video.rate_num;

    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.preset);
        bool withVideo = c.videoCodec[0] != '\0';
        std::filesystem::path target = dir.path() / (std::string("out-") + c.extension + "-" +
                                                     c.audioCodec + "." + c.extension);
        auto video = withVideo ? VideoOf(c) : Video("", RateModeQuality, 0);
        Outcome run = Convert(source, target, video, AudioOf(c), c.muxer);
        ASSERT_TRUE(run.opened) << run.errorText;
        ASSERT_EQ(run.errorCode, 0) << run.errorText;

        FfInfo info;
        ASSERT_TRUE(info.Open(WideFromPath(target)));
        EXPECT_EQ(info.file.format_name, c.demuxer);
        auto outVideo = info.FirstVideoStream();
        if (withVideo) {
            ASSERT_NE(outVideo, nullptr);
            EXPECT_EQ(outVideo->codec_name, c.videoDecoder);
            EXPECT_EQ(outVideo->width, 128);
            EXPECT_EQ(outVideo->height, 96);
        } else {
            EXPECT_EQ(outVideo, nullptr);
        }
        auto outAudio = info.FirstAudioStream();
        ASSERT_NE(outAudio, nullptr);
        EXPECT_EQ(outAudio->codec_name, c.audioDecoder);
        EXPECT_EQ(outAudio->sample_rate, c.sampleRate);
        EXPECT_EQ(outAudio->channels, 2);
        info.NextAudioStream(outAudio);
        EXPECT_EQ(outAudio, nullptr);

        // The tail survives: at most one video frame (or one audio frame of at most 2048
        // samples) short. Audio encoders add their start-up delay and pad the last frame, so
        // an output may run a few audio frames longer.
        double shortBy = withVideo ? frame : 2048.0 / c.sampleRate;
        EXPECT_GE(info.GetDurationSeconds(), sourceDuration - shortBy);
        EXPECT_LE(info.GetDurationSeconds(), sourceDuration + 0.1);
        if (withVideo && outVideo->duration > 0) {
            // AVI and ASF count a frame or their preroll on top.
            EXPECT_GE(outVideo->duration / 1e6, made.seconds - frame);
            EXPECT_LE(outVideo->duration / 1e6, made.seconds + 2 * frame);
        }
        EXPECT_GE(run.finalProgress, sourceDuration - shortBy);
        EXPECT_LE(run.finalProgress, sourceDuration + 0.1);
    }
}

TEST_F(FfTranscoderTest, OutputFollowsSourceTimestampsOfAVariableFrameRate) {
    // Frames 5 to 14 are missing from the source: a counter of frames would shorten the
    // video by 0.4 s and pull it out of step with the audio.
    const std::filesystem::path source = test::Media::Get("mkv_h264_vfr");
    const std::filesystem::path target = dir.path() / "vfr.mp4";
    Outcome run = Convert(source, target, Video("libx264", RateModeQuality, 23),
                          Audio("aac", RateModeConstantBitRate, 96000, "fltp"), "mp4");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;

    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(target)));
    auto video = info.FirstVideoStream();
    auto audio = info.FirstAudioStream();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_NEAR(video->duration / 1e6, 1.0, 0.05);
    EXPECT_NEAR(video->duration / 1e6, audio->duration / 1e6, 0.05);
}

TEST_F(FfTranscoderTest, EncoderSetUpTakesProfileAndFrameRate) {
    const std::filesystem::path source = test::Media::Get("mkv_h264_2audio_sub");
    const auto vorbis = Audio("libvorbis", RateModeQuality, 4, "fltp");

    // An NTSC rate fits MPEG-4's 16-bit time base as it stands.
    const std::filesystem::path ntsc = dir.path() / "ntsc.mkv";
    Outcome run = Convert(source, ntsc, Video("mpeg4", RateModeQuality, 3), vorbis, "matroska");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(ntsc)));
    ASSERT_NE(info.FirstVideoStream(), nullptr);
    EXPECT_EQ(info.FirstVideoStream()->frame_rate_num, 30000);
    EXPECT_EQ(info.FirstVideoStream()->frame_rate_den, 1001);

    // A profile the encoder lists is taken.
    const std::filesystem::path jpeg = dir.path() / "baseline.mkv";
    auto video = WithProfile(Video("mjpeg", RateModeQuality, 3), "Baseline");
    video->pix_fmt = FfGetPixFmt("yuvj420p");
    run = Convert(source, jpeg, video, vorbis, "matroska");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    ASSERT_TRUE(info.Open(WideFromPath(jpeg)));
    ASSERT_NE(info.FirstVideoStream(), nullptr);
    EXPECT_EQ(info.FirstVideoStream()->profile, "Baseline");
}

TEST_F(FfTranscoderTest, TheOutputsRateIsTheSourcesAsTheFfmpegProgramGuessesIt) {
    // A broadcast recording with 0.32 s of another spliced in, whose clock stands 240 ticks of
    // 90 kHz off a picture of the first: the finest step the times share, the stream's
    // r_frame_rate, is 375 a second; its pictures come 25 a second.
    const auto part = [this](const char* name, const char* seconds, const char* offset) {
        const std::filesystem::path path = dir.path() / name;
        const std::string command =
            std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25:") +
            "duration=" + seconds + " -f lavfi -i sine=sample_rate=48000:duration=" + seconds +
            " -c:v libx264 -preset ultrafast -g 25 -c:a mp2 -output_ts_offset " + offset +
            " -f mpegts '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return test::ReadFileBytes(path);
    };
    const std::filesystem::path source = dir.Write(
        "spliced.ts", part("before.ts", "4", "10") + part("splice.ts", "0.32", "50.00267") +
                          part("after.ts", "3", "14.32"));
    {
        // Opened as the conversion opens it.
        AVFormatContext* format = nullptr;
        ASSERT_GE(FfOpenInput(&format, source.c_str()), 0);
        ASSERT_GE(g_ffFormat.avformat_find_stream_info(format, nullptr), 0);
        const AVStream* video = format->streams[0];
        ASSERT_EQ(video->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(av_q2d(video->r_frame_rate), 375);
        EXPECT_EQ(av_q2d(video->avg_frame_rate), 25);
        g_ffFormat.avformat_close_input(&format);
    }
    // AVI with sound that has no encoder delay: the shift that moves every stream past the
    // delay's negative times would add an empty index entry at its start.
    const PresetCase& mp4 = FindPreset("MP4");
    const struct {
        const char* muxer;
        const char* extension;
        std::shared_ptr<FfStreamAudio> audio;
    } outputs[] = {
        {"mp4", "mp4", AudioOf(mp4)},
        {"avi", "avi", Audio("pcm_s16le", RateModeCompressionLevel, 0, "s16")},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.muxer);
        const std::filesystem::path target = dir.path() / ("out." + std::string(output.extension));
        Outcome run = Convert(source, target, Video("mpeg4", RateModeQuality, 3), output.audio,
                              output.muxer);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        AVFormatContext* format = test::OpenTestInput(target);
        ASSERT_NE(format, nullptr);
        const AVStream* video = format->streams[0];
        ASSERT_EQ(video->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(av_q2d(video->r_frame_rate), 25);
        EXPECT_EQ(av_q2d(video->avg_frame_rate), 25);
        // Every picture of the source's three parts; AVI's index holds an entry for every tick of
        // its rate, a picture or none.
        const int pictures = DecodeEverything(target).videoFrames;
        EXPECT_EQ(pictures, 100 + 8 + 75);
        if (std::string(output.muxer) == "avi") {
            EXPECT_EQ(video->nb_frames, pictures);
        }
        g_ffFormat.avformat_close_input(&format);
    }
}

TEST_F(FfTranscoderTest, FailuresCarryTheirTexts) {
    const std::filesystem::path source = test::Media::Get("mp4_h264_aac");
    const std::filesystem::path missing = dir.path() / "missing.mp4";
    auto x264 = Video("libx264", RateModeQuality, 20);
    auto aac = Audio("aac", RateModeQuality, 8, "fltp");
    struct Case {
        const char* name;
        std::filesystem::path source;
        std::filesystem::path target;
        std::shared_ptr<FfStreamVideo> video;
        std::shared_ptr<FfStreamAudio> audio;
        const char* muxer;
        std::string expected;
    };
    const test::HeldFifo fifo(dir.path() / "fifo.mp4");
    const Case cases[] = {
        {"missing input", missing, dir.path() / "a.mkv", x264, aac, "matroska",
         "Cannot open input file: No such file or directory"},
        // Refused before FFmpeg's file protocol would wait on it for a writer.
        {"FIFO input", fifo.path(), dir.path() / "q.mkv", x264, aac, "matroska",
         "Cannot open input file: Invalid argument"},
        // FFmpeg would read the name as its concatenating protocol and open the file behind it.
        {"protocol prefix", "concat:" + source.string(), dir.path() / "p.mkv", x264, aac,
         "matroska", "Cannot open input file: No such file or directory"},
        {"unknown muxer", source, dir.path() / "b.xyz", x264, aac, "no-such-muxer",
         "Could not create output context: Invalid argument"},
        {"unwritable folder", source, dir.path() / "no-folder" / "c.mkv", x264, aac, "matroska",
         "Could not open output file '" + (dir.path() / "no-folder" / "c.mkv").string() +
             "': No such file or directory"},
        {"missing encoder", source, dir.path() / "d.mp4", x264,
         Audio("libvo_aacenc", RateModeConstantBitRate, 128000, "s16"), "mp4",
         "Cannot prepare encoder for output stream #1"},
        {"missing audio encoder", source, dir.path() / "e.wv", Video("", RateModeQuality, 0),
         Audio("libwavpack", RateModeCompressionLevel, 2, "s32"), "wv",
         "Cannot prepare encoder for output stream #0"},
        {"profile the encoder lacks", source, dir.path() / "g.mp4", WithProfile(x264, "ultra"), aac,
         "mp4", "Cannot prepare encoder for output stream #0"},
        {"no audio settings", source, dir.path() / "f.mkv", x264, nullptr, "matroska",
         "Invalid audio settings"},
        // Not a text about the temporary output: the source is what lacks the stream.
        {"audio-only output of a source without audio", test::Media::Get("mp4_anamorphic"),
         dir.path() / "h.m4a", Video("", RateModeQuality, 0), aac, "ipod",
         "Source file '" + test::Media::Get("mp4_anamorphic").string() + "' has no audio stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = Convert(c.source, c.target, c.video, c.audio, c.muxer);
        EXPECT_FALSE(run.opened);
        EXPECT_LT(run.errorCode, 0);
        EXPECT_EQ(run.errorText.substr(0, c.expected.size()), c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.mkv"));
}

TEST_F(FfTranscoderTest, PicturesOfTinyAndOddSizesConvert) {
    // The scaler writes in vector blocks past its lines: the pictures it writes are FFmpeg's own.
    const std::pair<int, int> sizes[] = {{2, 2}, {8, 8}, {14, 14}, {30, 30}, {426, 240}, {37, 21}};
    for (const auto& [width, height] : sizes) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(name);
        const std::filesystem::path source = test::Media::Make(test::SizedVideoClip(width, height));
        const std::filesystem::path target = dir.path() / (name + ".mkv");
        Outcome run = Convert(source, target, Video("libx264", RateModeQuality, 30),
                              Audio("aac", RateModeQuality, 8, "fltp"), "matroska");
        EXPECT_TRUE(run.opened);
        EXPECT_EQ(run.errorCode, 0) << run.errorText;
        EXPECT_NEAR(ProbeDuration(target), 1.0, 0.1);
    }
}

TEST_F(FfTranscoderTest, AnAnamorphicSourceKeepsItsPictureShapeUnlessTheSettingsNameOne) {
    // 180x144 pixels of 16:15: a 4:3 picture.
    const std::filesystem::path source = test::Media::Get("mp4_anamorphic");
    FfInfo probe;
    ASSERT_TRUE(probe.Open(WideFromPath(source)));
    ASSERT_NE(probe.FirstVideoStream(), nullptr);
    EXPECT_EQ(probe.FirstVideoStream()->sample_aspect_ratio_num, 16);
    EXPECT_EQ(probe.FirstVideoStream()->sample_aspect_ratio_den, 15);

    struct Case {
        const char* name;
        int width, height, zoom, aspectNum, aspectDen;
        const char* muxer;
        int outWidth, outHeight, pixelNum, pixelDen;
    };
    const Case cases[] = {
        {"source size", 0, 0, 0, 0, 0, "mp4", 180, 144, 16, 15},
        // Matroska keeps a display size in whole pixels: 200x150 here.
        {"square box filled", 150, 150, 0, 0, 0, "matroska", 150, 150, 4, 3},
        {"box fitted", 320, 240, 3, 0, 0, "mp4", 300, 240, 16, 15},
        {"display aspect of the settings", 160, 160, 0, 16, 9, "mp4", 160, 160, 16, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto video = Video("libx264", RateModeQuality, 30);
        video->width = c.width;
        video->height = c.height;
        video->zoom = c.zoom;
        video->aspect_ratio_num = c.aspectNum;
        video->aspect_ratio_den = c.aspectDen;
        const std::filesystem::path target = dir.path() / (std::string(c.name) + "." + c.muxer);
        Outcome run = Convert(source, target, video, Audio("aac", RateModeQuality, 8, "fltp"),
                              c.muxer);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;

        FfInfo info;
        ASSERT_TRUE(info.Open(WideFromPath(target)));
        auto out = info.FirstVideoStream();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, c.outWidth);
        EXPECT_EQ(out->height, c.outHeight);
        EXPECT_EQ(out->sample_aspect_ratio_num, c.pixelNum);
        EXPECT_EQ(out->sample_aspect_ratio_den, c.pixelDen);
    }
}

// Replaces one bound FFmpeg function for the scope of a test.
template <class Function>
class ReplacedCall {
public:
    ReplacedCall(Function& slot, Function replacement) : slot_(slot), saved_(slot) {
        slot_ = replacement;
    }
    ~ReplacedCall() { slot_ = saved_; }

private:
    Function& slot_;
    Function saved_;
};

decltype(FfUtilApi::av_dict_set) g_realDictSet = nullptr;

// Refuses to store libx264's tuning options; stores every other option.
int DictSetWithoutTuning(AVDictionary** dictionary, const char* key, const char* value, int flags) {
    if (std::strcmp(key, "preset") == 0) return AVERROR(ENOMEM);
    return g_realDictSet(dictionary, key, value, flags);
}

TEST_F(FfTranscoderTest, EncoderSettingsThatCannotBeStoredFailTheSetUp) {
    const std::filesystem::path source = test::Media::Get("mp4_h264_aac");
    {
        g_realDictSet = g_ffUtil.av_dict_set;
        ReplacedCall dictSet(g_ffUtil.av_dict_set, &DictSetWithoutTuning);
        Outcome run = Convert(source, dir.path() / "options.mkv",
                              Video("libx264", RateModeQuality, 20),
                              Audio("flac", RateModeCompressionLevel, 5, "s16"), "matroska");
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(run.errorText,
                  "Cannot prepare encoder for output stream #0: Cannot allocate memory");
    }
    {
        // A-law is mono with the centre channel's layout.
        ReplacedCall fromMask(
            g_ffUtil.av_channel_layout_from_mask,
            +[](AVChannelLayout*, std::uint64_t) { return AVERROR(EINVAL); });
        Outcome run = Convert(source, dir.path() / "layout.wav", Video("", RateModeQuality, 0),
                              Audio("pcm_alaw", RateModeConstantBitRate, 64000, "s16"), "wav");
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(run.errorText, "Cannot prepare encoder for output stream #0: Invalid argument");
    }
    // The calls are back: the same conversions succeed.
    EXPECT_EQ(Convert(source, dir.path() / "options.mkv", Video("libx264", RateModeQuality, 20),
                      Audio("flac", RateModeCompressionLevel, 5, "s16"), "matroska")
                  .errorCode,
              0);
}

TEST_F(FfTranscoderTest, TheFirstFailureWins) {
    FfTranscoder transcoder;
    EXPECT_FALSE(transcoder.OpenInput(WideFromPath(dir.path() / "missing.mp4")));
    const std::string first = transcoder.GetErrorText();
    const int code = transcoder.GetErrorCode();
    EXPECT_FALSE(transcoder.OpenInput(WideFromPath(test::Media::Get("mp4_h264_aac"))));
    EXPECT_FALSE(transcoder.OpenOutput(WideFromPath(dir.path() / "x.mkv"), nullptr, nullptr,
                                       "no-such-muxer"));
    EXPECT_FALSE(transcoder.Step());
    transcoder.Finish();
    EXPECT_EQ(transcoder.GetErrorText(), first);
    EXPECT_EQ(transcoder.GetErrorCode(), code);
    EXPECT_EQ(transcoder.SetError(AVERROR(EINVAL), "later"), code);
    EXPECT_EQ(transcoder.GetErrorText(), first);
}

TEST_F(FfTranscoderTest, AFullDiskIsReportedAsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Outcome run = Convert(test::Media::Get("mp4_h264_aac"), "/dev/full",
                          Video("mpeg4", RateModeQuality, 2),
                          Audio("pcm_s16le", RateModeCompressionLevel, 0, "s16"), "avi");
    EXPECT_LT(run.errorCode, 0);
    EXPECT_NE(run.errorText.find("No space left on device"), std::string::npos) << run.errorText;
}

// A demuxer over the bytes of a file whose reads fail with EIO past a given offset.
class FailingInput {
public:
    FailingInput(std::string bytes, std::size_t failAt)
        : bytes_(std::move(bytes)), failAt_(failAt) {
        constexpr int kBufferSize = 4096;
        auto* buffer = static_cast<unsigned char*>(g_ffUtil.av_malloc(kBufferSize));
        io_ = g_ffFormat.avio_alloc_context(buffer, kBufferSize, 0, this, &FailingInput::Read,
                                            nullptr, nullptr);
        format_ = g_ffFormat.avformat_alloc_context();
        format_->pb = io_;
        if (g_ffFormat.avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0)
            format_ = nullptr;
    }
    ~FailingInput() {
        g_ffUtil.av_free(io_->buffer);
        g_ffUtil.av_free(io_);
    }
    // Handed over to the transcoder, which closes it.
    AVFormatContext* Release() { return std::exchange(format_, nullptr); }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<FailingInput*>(opaque);
        if (self->position_ >= self->failAt_) return AVERROR(EIO);
        int n = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(size), self->failAt_ - self->position_));
        std::memcpy(buffer, self->bytes_.data() + self->position_, static_cast<std::size_t>(n));
        self->position_ += static_cast<std::size_t>(n);
        return n;
    }
    std::string bytes_;
    std::size_t failAt_;
    std::size_t position_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

TEST_F(FfTranscoderTest, AFailureInAStepEndsTheRunWithoutFlushOrTrailer) {
    std::string bytes = test::ReadFileBytes(test::Media::Get("avi_mpeg4_mp3"));
    FailingInput input(bytes, bytes.size() * 2 / 3);
    const std::filesystem::path target = dir.path() / "broken.avi";
    FfTranscoder transcoder;
    ASSERT_TRUE(transcoder.AddInput(input.Release()));
    ASSERT_TRUE(transcoder.OpenOutput(WideFromPath(target), Video("mpeg4", RateModeQuality, 3),
                                      Audio("libmp3lame", RateModeQuality, 2, "fltp"), "avi"));
    int steps = 0;
    while (transcoder.Step()) ++steps;
    EXPECT_GT(steps, 5);
    // An input opened elsewhere has no name of its own: the text says what failed.
    const std::string text = "the source could not be read: Input/output error";
    EXPECT_EQ(transcoder.GetErrorCode(), AVERROR(EIO));
    EXPECT_EQ(transcoder.GetErrorText(), text);
    EXPECT_FALSE(transcoder.Step());
    transcoder.Finish();
    EXPECT_EQ(transcoder.GetErrorText(), text);
    // The AVI trailer is its index; it was not written.
    EXPECT_EQ(test::ReadFileBytes(target).find("idx1"), std::string::npos);
}

std::vector<std::string> OpenFileLinks() {
    std::vector<std::string> links;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error) links.push_back(target.string());
    }
    return links;
}

TEST_F(FfTranscoderTest, CancellingBetweenStepsClosesEverything) {
    // Midway through four seconds: a step reads or decodes one packet.
    const std::filesystem::path source = test::Media::Get("mp4_h264_aac_long");
    const std::filesystem::path target = dir.path() / "cancelled.mkv";
    Outcome run = Convert(source, target, Video("libx264", RateModeQuality, 20),
                          Audio("libvorbis", RateModeQuality, 5, "fltp"), "matroska",
                          /*maxSteps=*/300);
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    EXPECT_EQ(run.steps, 300);
    for (const std::string& link : OpenFileLinks()) {
        EXPECT_EQ(link.find(target.string()), std::string::npos);
        EXPECT_EQ(link.find(source.string()), std::string::npos);
    }
    // The trailer was written: the part converted so far is a readable file.
    double duration = ProbeDuration(target);
    EXPECT_GT(duration, 0);
    EXPECT_LT(duration, 3.5);
}

TEST_F(FfTranscoderTest, AStopCutsTheSilenceOfALongGapShort) {
    // An hour without sound or pictures in a file whose clock runs through: a real gap, kept as
    // silence a piece at a time. A stop asked for meanwhile ends the silence, so that the caller
    // can end the run at once instead of after an hour of silence was encoded.
    const std::filesystem::path gap = dir.path() / "gap.mkv";
    ASSERT_TRUE(test::EditPackets(test::Media::Get("mp4_h264_aac"), gap, [](test::PacketToEdit& p) {
        if (p.seconds >= 0.5) p.MovePts(3600);
    }));
    FfTranscoder transcoder;
    std::atomic<int> asked{0};
    transcoder.StopWhen([&] { return ++asked > 0; });
    ASSERT_TRUE(transcoder.OpenInput(WideFromPath(gap)));
    ASSERT_TRUE(transcoder.OpenOutput(dir.Wide("out.mkv"), Video("mpeg4", RateModeQuality, 3),
                                      Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska"));
    while (transcoder.Step()) {
    }
    transcoder.Finish();
    ASSERT_EQ(transcoder.GetErrorCode(), 0) << transcoder.GetErrorText();
    EXPECT_GT(asked.load(), 0);
    const test::SoundPlaces places = test::MeasureSound(dir.path() / "out.mkv");
    EXPECT_LT(places.soundEnd, 60) << places;
}

TEST_F(FfTranscoderTest, ProgressNeverGoesBackAndEndsAtTheSourceDuration) {
    const std::filesystem::path source = test::Media::Get("mkv_h264_2audio_sub");
    const std::filesystem::path target = dir.path() / "progress.mkv";
    Outcome run = Convert(source, target, Video("libx264", RateModeQuality, 20),
                          Audio("libopus", RateModeAverageBitRate, 64000, "flt"), "matroska");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    ASSERT_GT(run.progress.size(), 10u);
    for (std::size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i], run.progress[i - 1]) << i;
    EXPECT_GE(run.finalProgress, run.progress.back());
    EXPECT_NEAR(run.finalProgress, ProbeDuration(source), 0.034);

    // Both audio streams are kept and the subtitle's packets were passed over.
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(target)));
    EXPECT_EQ(info.file.stream_count, 3);
}

TEST_F(FfTranscoderTest, AudioOnlyOutputTakesTheFirstAudioStreamOfEachFile) {
    const std::filesystem::path target = dir.path() / "first-audio.mka";
    Outcome run = Convert(test::Media::Get("mkv_h264_2audio_sub"), target,
                          Video("", RateModeQuality, 0),
                          Audio("flac", RateModeCompressionLevel, 5, "s16"), "matroska");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(target)));
    EXPECT_EQ(info.file.stream_count, 1);
    ASSERT_NE(info.FirstAudioStream(), nullptr);
    EXPECT_EQ(info.FirstAudioStream()->channels, 2);  // the stereo stream, not the mono one
}

TEST_F(FfTranscoderTest, ADamagedPacketIsSkippedAndTheRestConverts) {
    // Blank out the seventh picture of a motion-JPEG clip after its start marker: the decoder
    // finds no image in that packet and refuses it.
    std::string bytes = test::ReadFileBytes(test::Media::Get("mov_mjpeg_pcm"));
    const std::string start("\xFF\xD8\xFF", 3);
    std::size_t picture = bytes.find(start);
    for (int i = 0; i < 6 && picture != std::string::npos; ++i)
        picture = bytes.find(start, picture + 1);
    ASSERT_NE(picture, std::string::npos);
    std::size_t next = bytes.find(start, picture + 1);
    ASSERT_NE(next, std::string::npos);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(picture + 2),
              bytes.begin() + static_cast<std::ptrdiff_t>(next), '\0');
    const std::filesystem::path source = dir.Write("damaged.mov", bytes);

    const std::filesystem::path target = dir.path() / "repaired.mkv";
    Outcome run = Convert(source, target, Video("mpeg4", RateModeQuality, 3),
                          Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    EXPECT_NEAR(ProbeDuration(target), ProbeDuration(source), 0.1);
}

TEST_F(FfTranscoderTest, APictureRefusedWithAnotherErrorThanInvalidDataIsSkipped) {
    const test::RefusedPictures clip = test::MakeRefusedPictures(dir);
    ASSERT_FALSE(clip.file.empty());
    // The fixture holds one picture answered with another error than invalid data.
    ASSERT_EQ(clip.refused, 1);
    ASSERT_EQ(clip.otherAnswers, 1);
    for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
        SCOPED_TRACE(pipeline == FfPipeline::Threaded ? "threaded" : "one thread");
        const std::filesystem::path target = dir.path() / "rest.mkv";
        Outcome run = Convert(clip.file, target, Video("mpeg4", RateModeQuality, 3),
                              Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska", -1,
                              pipeline);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        const Decoded output = DecodeEverything(target);
        EXPECT_EQ(output.failures, 0);
        // Every other picture reaches the output.
        EXPECT_EQ(output.videoFrames, clip.pictures - 1);
    }
}

// Stands in for the decoders' avcodec_send_packet: passes the first g_passed packets of each
// stream to the decoder and refuses every later one with g_refusal.
std::atomic<int> g_refusal{0};
std::atomic<int> g_passed{0};
std::atomic<int> g_refusedPackets{0};
int (*g_realSend)(AVCodecContext*, const AVPacket*) = nullptr;
// Packets sent per decoder: the frame-threaded video decoder's and the sound decoder's.
std::mutex g_sentMutex;
std::map<const AVCodecContext*, int> g_sent;  // guarded by g_sentMutex

int RefuseLaterPackets(AVCodecContext* context, const AVPacket* packet) {
    if (!packet) return g_realSend(context, packet);
    {
        std::lock_guard lock(g_sentMutex);
        if (++g_sent[context] <= g_passed) return g_realSend(context, packet);
    }
    ++g_refusedPackets;
    return g_refusal.load();
}

TEST_F(FfTranscoderTest, RefusedPacketsEndARunOnlyWhenAStreamNeverDecodes) {
    const struct {
        const char* name;
        const char* clip;
        int refusal;       // the decoders' answer to the refused packets
        int passed;        // packets of each stream decoded before the refusals start
        const char* text;  // after the source's path; empty: the run converts
        // Packets refused before the run ended.
        int leastPackets;
        int mostPackets;
    } cases[] = {
        // Fewer packets than the refusals borne in a row: the end finds nothing decoded.
        {"a short source refused whole", "mp4_h264_aac", AVERROR(EPERM), 0,
         ": the source's data could not be decoded: Operation not permitted", 1,
         DecodeRefusals::kMostInARow},
        // However long, a stream is read to its end, so that what decodes after a damaged start
        // is kept: one that gave nothing by its end fails the run.
        {"a long source refused whole", "mp4_h264_aac_30s", AVERROR(EPERM), 0,
         ": the source's data could not be decoded: Operation not permitted", 2000, 3000},
        // Streams that decoded bear any number of refusals: the run reads the whole file.
        {"a long source refused after its start", "mp4_h264_aac_30s", AVERROR(EPERM), 30, "",
         4 * DecodeRefusals::kMostInARow, 3000},
        {"out of memory", "mp4_h264_aac_30s", AVERROR(ENOMEM), 0,
         ": decoding failed: Cannot allocate memory", 1, 1},
    };
    for (const auto& c : cases) {
        for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
            SCOPED_TRACE(std::string(c.name) +
                         (pipeline == FfPipeline::Threaded ? ", threaded" : ", one thread"));
            const std::filesystem::path source = test::Media::Get(c.clip);
            g_refusal = c.refusal;
            g_passed = c.passed;
            g_refusedPackets = 0;
            {
                std::lock_guard lock(g_sentMutex);
                g_sent.clear();
            }
            g_realSend = g_ffCodec.avcodec_send_packet;
            g_ffCodec.avcodec_send_packet = &RefuseLaterPackets;
            FfTranscoder transcoder(pipeline);
            const bool opened = transcoder.OpenInput(WideFromPath(source)) &&
                                transcoder.OpenOutput(
                                    dir.Wide("out.mkv"), Video("mpeg4", RateModeQuality, 3),
                                    Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
            // Only guards against a run that never ends.
            constexpr int kHangGuard = 100000;
            int steps = 0;
            while (opened && steps < kHangGuard && transcoder.Step()) ++steps;
            transcoder.Finish();
            g_ffCodec.avcodec_send_packet = g_realSend;
            ASSERT_TRUE(opened) << transcoder.GetErrorText();
            ASSERT_LT(steps, kHangGuard);
            if (c.text[0] == '\0') {
                EXPECT_EQ(transcoder.GetErrorCode(), 0) << transcoder.GetErrorText();
            } else {
                EXPECT_EQ(transcoder.GetErrorCode(), c.refusal);
                EXPECT_EQ(transcoder.GetErrorText(), source.string() + c.text);
            }
            EXPECT_GE(g_refusedPackets.load(), c.leastPackets);
            EXPECT_LE(g_refusedPackets.load(), c.mostPackets);
        }
    }
}

TEST_F(FfTranscoderTest, ASourceCutShortFailsInsteadOfEndingEarly) {
    // An MP4 with its index first, cut as a copy still in progress leaves it: the index promises
    // four seconds, the bytes hold less than two.
    const std::filesystem::path whole = dir.path() / "whole.mp4";
    const std::string remux = "ffmpeg -nostdin -v error -y -i '" +
                              test::Media::Get("mp4_h264_aac_long").string() +
                              "' -c copy -movflags +faststart '" + whole.string() + "'";
    ASSERT_EQ(std::system(remux.c_str()), 0);
    const std::string bytes = test::ReadFileBytes(whole);
    const std::filesystem::path cut = dir.Write("cut.mp4", bytes.substr(0, bytes.size() * 4 / 10));

    Outcome run = Convert(cut, dir.path() / "part.mkv", Video("mpeg4", RateModeQuality, 3),
                          Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.errorCode, AVERROR_INVALIDDATA);
    EXPECT_NE(run.errorText.find(cut.string() + ": the source is damaged or cut short"),
              std::string::npos)
        << run.errorText;
    EXPECT_NE(run.errorText.find("of its 4."), std::string::npos) << run.errorText;

    // The same file whole converts to its end.
    Outcome full = Convert(whole, dir.path() / "full.mkv", Video("mpeg4", RateModeQuality, 3),
                           Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
    EXPECT_EQ(full.errorCode, 0) << full.errorText;
}

// A PAL broadcast clip: interlaced MPEG-2 pictures at a broadcast's rate and MPEG audio in a
// transport stream.
std::filesystem::path PalTransportStream() {
    test::MediaClip clip;
    clip.name = "ts_pal_interlaced_mpeg2_mp2";
    clip.extension = "ts";
    clip.muxer = "mpegts";
    clip.video = {"mpeg2video",
                  "mpeg2video",
                  720,
                  576,
                  25,
                  1,
                  {"-flags", "+ilme+ildct", "-top", "1", "-b:v", "4M"}};
    clip.audio = {{"mp2", "mp2", 48000, 2}};
    clip.seconds = 3.0;
    return test::Media::Make(clip);
}

TEST_F(FfTranscoderTest, ATransportStreamWithAZeroedStretchConvertsWhole) {
    // A damaged broadcast recording: a run of zero bytes where the demuxer finds no sync byte.
    // FFmpeg 5.1 then asks to be tried again once per 64 KiB it searched and reads on after it.
    const std::string clip = test::ReadFileBytes(PalTransportStream());
    ASSERT_GT(clip.size(), 1000000u);
    const std::size_t middle = clip.size() / 2;
    const struct {
        const char* name;
        std::string bytes;
        int leastAnswers;
    } cases[] = {
        {"300 KB zeroed",
         clip.substr(0, middle - 150000) + std::string(300000, '\0') + clip.substr(middle + 150000),
         1},
        // Far more answers than a reader that stays where it is gets.
        {"8 MB of zeros inside",
         clip.substr(0, middle) + std::string(8 << 20, '\0') + clip.substr(middle),
         ReadRetries::kMostInPlace + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path source = dir.Write("damaged.ts", c.bytes);
        // The fixture makes av_read_frame ask to be tried again.
        ASSERT_GE(test::TryAgainAnswers(source), c.leastAnswers);
        const Decoded original = DecodeEverything(source);

        Outcome mp4 = Convert(source, dir.path() / "damaged.mp4",
                              Video("libx264", RateModeQuality, 23),
                              Audio("aac", RateModeQuality, 8, "fltp"), "mp4");
        ASSERT_EQ(mp4.errorCode, 0) << mp4.errorText;
        // The sound after the damage keeps its place against the pictures: where the damage
        // took both, the output has the same hole in its sound.
        const SoundPlaces before = MeasureSound(source);
        const SoundPlaces after = MeasureSound(dir.path() / "damaged.mp4");
        constexpr double kFrame = 1.0 / 25;
        EXPECT_NEAR(after.onset, before.onset, kFrame) << after;
        EXPECT_NEAR(after.gapStart, before.gapStart, kFrame) << after;
        EXPECT_NEAR(after.gapEnd, before.gapEnd, kFrame) << after;
        EXPECT_NEAR(after.soundEnd, before.soundEnd, kFrame) << after;
        const Decoded video = DecodeEverything(dir.path() / "damaged.mp4");
        EXPECT_EQ(video.failures, 0);
        // Every picture the source still holds reaches the output.
        EXPECT_EQ(video.videoFrames, original.videoFrames);
        EXPECT_GT(video.audioFrames, 0);

        Outcome mp3 = Convert(source, dir.path() / "damaged.mp3", Video("", RateModeQuality, 0),
                              Audio("libmp3lame", RateModeQuality, 2, "fltp"), "mp3");
        ASSERT_EQ(mp3.errorCode, 0) << mp3.errorText;
        const Decoded audio = DecodeEverything(dir.path() / "damaged.mp3");
        EXPECT_EQ(audio.failures, 0);
        EXPECT_EQ(audio.videoFrames, 0);
        EXPECT_GT(audio.audioFrames, 0);
    }
}

// A demuxer of one sound stream that asks to be tried again at every read, never moving on.
std::atomic<int> g_stuckReads{0};

int ReadStuckHeader(AVFormatContext* format) {
    AVStream* stream = g_ffFormat.avformat_new_stream(format, nullptr);
    if (!stream) return AVERROR(ENOMEM);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->format = AV_SAMPLE_FMT_S16;
    stream->codecpar->sample_rate = 8000;
    g_ffUtil.av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    return 0;
}

int ReadStuckPacket(AVFormatContext*, AVPacket*) {
    ++g_stuckReads;
    return AVERROR(EAGAIN);
}

TEST_F(FfTranscoderTest, AReaderThatAsksToBeTriedAgainForeverFailsNamingTheSource) {
    AVInputFormat stuck{};
    stuck.name = "stuck";
    // Opens no file of its own; its stream is known from the header alone.
    stuck.flags = AVFMT_NOFILE | AVFMT_NOTIMESTAMPS;
    stuck.read_header = &ReadStuckHeader;
    stuck.read_packet = &ReadStuckPacket;
    const std::string name = (dir.path() / "stuck.ts").string();
    for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
        SCOPED_TRACE(pipeline == FfPipeline::Threaded ? "threaded" : "one thread");
        g_stuckReads = 0;
        AVFormatContext* format = nullptr;
        ASSERT_GE(g_ffFormat.avformat_open_input(&format, name.c_str(), &stuck, nullptr), 0);
        FfTranscoder transcoder(pipeline);
        ASSERT_TRUE(transcoder.AddInput(format));
        ASSERT_TRUE(transcoder.OpenOutput(dir.Wide("stuck.wav"), Video("", RateModeQuality, 0),
                                          Audio("pcm_s16le", RateModeCompressionLevel, 0, "s16"),
                                          "wav"));
        // Only guards against a reader read on without end.
        constexpr int kHangGuard = 1000000;
        int steps = 0;
        while (steps < kHangGuard && transcoder.Step()) ++steps;
        ASSERT_LT(steps, kHangGuard);
        // It was read on after its answer, and then given up.
        EXPECT_GT(g_stuckReads.load(), 1);
        EXPECT_EQ(transcoder.GetErrorCode(), AVERROR(EAGAIN));
        EXPECT_EQ(transcoder.GetErrorText(), name + ": the source could not be read further: " +
                                                 "Resource temporarily unavailable");
        transcoder.Finish();
    }
}

// A demuxer of one sound stream (8000 Hz, 0.1 s of silence a packet) that gives g_goodPackets
// packets, then fails on its data as FFmpeg 5.1's Ogg demuxer does at a chained link it cannot
// take.
int g_goodPackets = 0;
int g_packetsGiven = 0;
std::uint8_t g_silence[1600] = {};

int ReadSilenceHeader(AVFormatContext* format) {
    const int result = ReadStuckHeader(format);
    if (result >= 0) format->streams[0]->time_base = AVRational{1, 8000};
    return result;
}

int ReadSilenceThenRefuse(AVFormatContext*, AVPacket* packet) {
    if (g_packetsGiven >= g_goodPackets) return AVERROR_PATCHWELCOME;
    // Not reference-counted: the library copies the bytes.
    packet->data = g_silence;
    packet->size = sizeof g_silence;
    packet->duration = 800;
    packet->pts = packet->dts = packet->duration * g_packetsGiven++;
    packet->stream_index = 0;
    return 0;
}

TEST_F(FfTranscoderTest, ADemuxerThatFailsOnItsDataAfterPacketsEndsTheSourceThere) {
    AVInputFormat refusing{};
    refusing.name = "refusing";
    refusing.flags = AVFMT_NOFILE;
    refusing.read_header = &ReadSilenceHeader;
    refusing.read_packet = &ReadSilenceThenRefuse;
    const std::string name = (dir.path() / "refusing.ogg").string();
    const std::string refusal = "Not yet implemented in FFmpeg, patches welcome";
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
        for (int good : {5, 0}) {
            SCOPED_TRACE(::testing::Message()
                         << (pipeline == FfPipeline::Threaded ? "threaded" : "one thread") << ", "
                         << good << " packets");
            {
                std::lock_guard lock(test::g_logLinesMutex);
                test::g_logLines.clear();
            }
            g_goodPackets = good;
            g_packetsGiven = 0;
            AVFormatContext* format = nullptr;
            ASSERT_GE(g_ffFormat.avformat_open_input(&format, name.c_str(), &refusing, nullptr), 0);
            const std::filesystem::path target = dir.path() / "kept.wav";
            FfTranscoder transcoder(pipeline);
            ASSERT_TRUE(transcoder.AddInput(format));
            ASSERT_TRUE(transcoder.OpenOutput(
                WideFromPath(target), Video("", RateModeQuality, 0),
                Audio("pcm_s16le", RateModeCompressionLevel, 0, "s16"), "wav"));
            while (transcoder.Step()) {
            }
            transcoder.Finish();
            std::lock_guard lock(test::g_logLinesMutex);
            const auto stopped = std::count(test::g_logLines.begin(), test::g_logLines.end(),
                                            name + ": reading stopped at 0.50 s: " + refusal);
            if (good == 0) {
                // Nothing read: the source cannot be read at all.
                EXPECT_EQ(transcoder.GetErrorCode(), AVERROR_PATCHWELCOME);
                EXPECT_EQ(transcoder.GetErrorText(),
                          name + ": the source could not be read: " + refusal);
                EXPECT_EQ(stopped, 0);
            } else {
                // What was read is the whole source.
                EXPECT_EQ(transcoder.GetErrorCode(), 0) << transcoder.GetErrorText();
                EXPECT_NEAR(ProbeDuration(target), 0.5, 0.001);
                EXPECT_EQ(stopped, 1);
            }
        }
    }
    RouteFfmpegLog(nullptr);
}

TEST_F(FfTranscoderTest, TheThreadedPipelineWritesTheSamePacketsAsOneThread) {
    // Scaling with its threads and resampling; several outputs from one source with a subtitle
    // passed over and pictures taken by reference; each run whole and stopped after some steps.
    auto scaled = Video("mpeg4", RateModeQuality, 3);
    auto resampled = Audio("libmp3lame", RateModeQuality, 2, "fltp");
    resampled->sample_rate = 22050;
    auto sourceSize = Video("libx264", RateModeQuality, 20);
    sourceSize->width = sourceSize->height = 0;
    const struct {
        const char* source;
        std::shared_ptr<FfStreamVideo> video;
        std::shared_ptr<FfStreamAudio> audio;
        const char* muxer;
        const char* extension;
        int outputs;
    } cases[] = {
        {"mp4_h264_aac_long", scaled, resampled, "avi", "avi", 2},
        {"mkv_h264_2audio_sub", sourceSize, Audio("libvorbis", RateModeQuality, 4, "fltp"),
         "matroska", "mkv", 3},
    };
    for (const auto& c : cases) {
        // The whole conversion, then one stopped three quarters of its steps in.
        int allSteps = 0;
        for (int round = 0; round < 2; ++round) {
            const int maxSteps = round == 0 ? -1 : allSteps * 3 / 4;
            SCOPED_TRACE(std::string(c.source) + ", steps " + std::to_string(maxSteps));
            const std::filesystem::path source = test::Media::Get(c.source);
            const std::filesystem::path threaded = dir.path() /
                                                   (std::string("threaded.") + c.extension);
            const std::filesystem::path oneThread = dir.path() /
                                                    (std::string("one-thread.") + c.extension);
            Outcome a = Convert(source, threaded, c.video, c.audio, c.muxer, maxSteps,
                                FfPipeline::Threaded);
            Outcome b = Convert(source, oneThread, c.video, c.audio, c.muxer, maxSteps,
                                FfPipeline::OneThread);
            ASSERT_EQ(a.errorCode, 0) << a.errorText;
            ASSERT_EQ(b.errorCode, 0) << b.errorText;
            if (maxSteps > 0) {
                EXPECT_EQ(a.steps, maxSteps);
            } else {
                allSteps = a.steps;
            }
            EXPECT_EQ(a.steps, b.steps);
            EXPECT_EQ(a.progress, b.progress);
            auto digests = PacketDigests(threaded);
            ASSERT_EQ(digests.size(), static_cast<std::size_t>(c.outputs));
            for (const auto& [count, hash] : digests) EXPECT_GT(count, 0);
            EXPECT_EQ(digests, PacketDigests(oneThread));
        }
    }
}

}  // namespace
