// Conversions of damaged sources: what decodes reaches the output, in its place on the source's
// timeline, however long the damage; a source none of whose pictures decodes fails naming the
// file.

#include "engine/ff_transcoder.h"

#include "app/decode_refusals.h"
#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_info.h"
#include "engine/ff_log_route.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_lines.h"
#include "tests/support/packet_edit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace test;

// The lines logged that hold the text.
std::vector<std::string> LinesWith(const std::string& text) {
    std::lock_guard lock(g_logLinesMutex);
    std::vector<std::string> found;
    for (const std::string& line : g_logLines) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

// Pictures and sound in MJPEG and PCM, as cameras write them.
MediaClip MjpegClip(const std::string& name, double seconds) {
    MediaClip clip;
    clip.name = name;
    clip.extension = "avi";
    clip.muxer = "avi";
    clip.video = {"mjpeg", "mjpeg", 160, 120, 25, 1, {"-q:v", "5"}};
    clip.audio = {{"pcm_s16le", "pcm_s16le", 22050, 1}};
    clip.seconds = seconds;
    return clip;
}

class DamagedSourceTest : public ::testing::Test {
protected:
    // The damaged copies are made once for the program; each test converts them anew.
    static void SetUpTestSuite() {
        ASSERT_TRUE(BindSystemFfmpeg());
        // The damage makes the decoders complain; the tests read the results and the engine's
        // own lines instead.
        g_ffUtil.av_log_set_level(AV_LOG_QUIET);
        folder_ = new TempDir;
        const std::filesystem::path clean = Media::Get("mkv_h264_aac_20s");
        // Sound zeroed from 5 to 12 s: more packets than a stream may refuse in a row before it
        // first decodes.
        ASSERT_TRUE(EditPackets(clean, Fixture("sound damaged.mkv"), [](PacketToEdit& p) {
            if (p.audio && p.seconds >= 5 && p.seconds < 12) {
                p.Zero();
                ++soundZeroed_;
            }
        }));
        // The last 11 s of the pictures turned to noise.
        ASSERT_TRUE(EditPackets(clean, Fixture("pictures damaged.mkv"), [](PacketToEdit& p) {
            if (p.video && p.number >= 220) p.Randomise();
        }));
        // The first 150 pictures turned to noise: longer than the probe decodes to learn their
        // pixel format.
        ASSERT_TRUE(EditPackets(Media::Make(MjpegClip("avi_mjpeg_pcm_20s", 20)),
                                Fixture("first pictures damaged.avi"), [](PacketToEdit& p) {
                                    if (p.video && p.number < 150) p.Randomise();
                                }));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(RouteFfmpegLog(&CollectLogLine)); }
    void TearDown() override {
        RouteFfmpegLog(nullptr);
        std::lock_guard lock(g_logLinesMutex);
        g_logLines.clear();
    }

    static std::filesystem::path Fixture(const std::string& name) { return folder_->path() / name; }

    // Converts the source as the MKV preset's streams would be, smaller and quicker to encode.
    Outcome ConvertToMkv(const std::filesystem::path& source, const std::string& name) {
        return Convert(source, dir.path() / name, Video("mpeg4", RateModeQuality, 3),
                       Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
    }

    static int soundZeroed_;
    TempDir dir;

private:
    static TempDir* folder_;
};

int DamagedSourceTest::soundZeroed_ = 0;
TempDir* DamagedSourceTest::folder_ = nullptr;

TEST_F(DamagedSourceTest, ALongDamagedStretchLeavesItsPlaceAndTheRestConverts) {
    ASSERT_GT(soundZeroed_, DecodeRefusals::kMostInARow);
    for (const char* name : {"sound damaged.mkv", "pictures damaged.mkv"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path source = Fixture(name);
        Outcome run = ConvertToMkv(source, "out.mkv");
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        // Every picture and sound that FFmpeg decodes from the source, in its place.
        const Decoded decodable = DecodeEverything(source);
        const Decoded output = DecodeEverything(dir.path() / "out.mkv");
        EXPECT_NEAR(output.videoFrames, decodable.videoFrames, 3);
        const SoundPlaces expected = MeasureSound(source);
        const SoundPlaces made = MeasureSound(dir.path() / "out.mkv");
        SCOPED_TRACE(::testing::Message() << "source: " << expected << "; output: " << made);
        EXPECT_NEAR(made.soundEnd, 20, 0.3);
        EXPECT_NEAR(made.pictureEnd, expected.pictureEnd, 0.3);
        EXPECT_NEAR(made.onset, expected.onset, 0.3);
        EXPECT_NEAR(made.gapStart, expected.gapStart, 0.3);
        EXPECT_NEAR(made.gapEnd, expected.gapEnd, 0.3);
    }
    // The log names the damaged stretch once and counts what each stream lost.
    EXPECT_EQ(LinesWith(Fixture("sound damaged.mkv").string() +
                        ": a damaged packet of stream 1 was dropped: ")
                  .size(),
              1u);
    EXPECT_EQ(
        LinesWith(Fixture("sound damaged.mkv").string() +
                  ": damaged packets of stream 1 dropped in all: " + std::to_string(soundZeroed_))
            .size(),
        1u);
    EXPECT_EQ(LinesWith(Fixture("pictures damaged.mkv").string() +
                        ": damaged packets of stream 0 dropped in all: ")
                  .size(),
              1u);
}

TEST_F(DamagedSourceTest, PicturesThatFirstDecodeAfterTheProbeAreScaledFromTheirOwnFormat) {
    const std::filesystem::path source = Fixture("first pictures damaged.avi");
    // The probe learns no pixel format from the clip.
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(source)));
    ASSERT_NE(info.FirstVideoStream(), nullptr);
    ASSERT_EQ(info.FirstVideoStream()->pix_fmt, -1);

    Outcome run = ConvertToMkv(source, "out.mkv");
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    const Decoded output = DecodeEverything(dir.path() / "out.mkv");
    EXPECT_NEAR(output.videoFrames, 350, 3);
    const SoundPlaces made = MeasureSound(dir.path() / "out.mkv");
    // The pictures start 6 s in; the sound from the start.
    EXPECT_NEAR(made.onset, -6, 0.3) << made;
    EXPECT_NEAR(made.soundEnd - made.onset, 20, 0.3) << made;
    EXPECT_NEAR(made.pictureEnd - made.onset, 20, 0.3) << made;
}

TEST_F(DamagedSourceTest, ASourceNoneOfWhosePicturesDecodesFailsNamingIt) {
    const std::string undecodable = ": the source's data could not be decoded: ";
    const struct {
        const char* codec;
        const char* encoder;
        const char* muxer;
        const char* extension;
        std::string text;  // what the failure says after the source's path
    } cases[] = {
        {"mjpeg", "mjpeg", "avi", "avi", undecodable},
        {"mpeg2video", "mpeg2video", "matroska", "mkv", undecodable},
        {"mpeg4", "mpeg4", "avi", "avi", undecodable},
        {"h264", "libx264", "matroska", "mkv", undecodable},
        // A transport stream states no picture size: none came to the probe.
        {"mpeg2video", "mpeg2video", "mpegts", "ts",
         ": the size of the source's pictures is unknown: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " in " + c.muxer);
        MediaClip clip;
        clip.name = std::string("short_") + c.codec + "_" + c.muxer;
        clip.extension = c.extension;
        clip.muxer = c.muxer;
        clip.video = {c.codec, c.encoder, 160, 120, 25, 1, {}};
        clip.audio = {{"mp2", "mp2", 48000, 2}};
        clip.seconds = 2;
        const std::filesystem::path source = dir.path() / (std::string("noise.") + c.extension);
        ASSERT_TRUE(EditPackets(Media::Make(clip), source, [](PacketToEdit& p) {
            if (p.video) p.Randomise();
        }));
        for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
            SCOPED_TRACE(pipeline == FfPipeline::Threaded ? "threaded" : "one thread");
            Outcome run = Convert(
                source, dir.path() / "out.mkv", Video("mpeg4", RateModeQuality, 3),
                Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska", -1, pipeline);
            EXPECT_EQ(run.errorCode, AVERROR_INVALIDDATA);
            EXPECT_EQ(run.errorText.rfind(source.string() + c.text, 0), 0u) << run.errorText;
        }
    }
}

TEST_F(DamagedSourceTest, SoundThatCannotBeDecodedIsLeftOutBesideThePictures) {
    // Every sound packet turned to noise: none of its frames decodes by its end. The pictures are
    // written without the sound; alone, the sound fails the conversion.
    const struct {
        const char* name;
        std::filesystem::path clean;
    } sources[] = {
        {"short", Media::Get("mp4_h264_aac_long")},
    };
    for (const auto& source : sources) {
        const std::filesystem::path noisy = dir.path() / (std::string(source.name) + ".mkv");
        ASSERT_TRUE(EditPackets(source.clean, noisy, [](PacketToEdit& p) {
            if (p.audio) p.Randomise();
        }));
        const int pictures = DecodeEverything(source.clean).videoFrames;
        for (FfPipeline pipeline : {FfPipeline::Threaded, FfPipeline::OneThread}) {
            SCOPED_TRACE(std::string(source.name) +
                         (pipeline == FfPipeline::Threaded ? ", threaded" : ", one thread"));
            {
                std::lock_guard lock(g_logLinesMutex);
                g_logLines.clear();
            }
            Outcome run = Convert(noisy, dir.path() / "out.mkv", Video("mpeg4", RateModeQuality, 3),
                                  Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska", -1,
                                  pipeline);
            ASSERT_EQ(run.errorCode, 0) << run.errorText;
            const Decoded output = DecodeEverything(dir.path() / "out.mkv");
            EXPECT_EQ(output.videoFrames, pictures);
            EXPECT_EQ(output.audioFrames, 0);
            EXPECT_EQ(LinesWith(noisy.string() + ": the sound of stream 1 could not be decoded and "
                                                 "was left out: ")
                          .size(),
                      1u);
            // Not counted as damage besides.
            EXPECT_TRUE(LinesWith("damaged packets of stream 1 dropped in all").empty());

            run = Convert(noisy, dir.path() / "out.mka", Video("", RateModeQuality, 0),
                          Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska", -1,
                          pipeline);
            EXPECT_EQ(run.errorCode, AVERROR_INVALIDDATA);
            EXPECT_EQ(run.errorText.rfind(noisy.string() + ": " + DecodeRefusals::kVerdict, 0), 0u)
                << run.errorText;
        }
    }
}

TEST_F(DamagedSourceTest, SoundThatDecodesAfterADamagedStartIsKeptInStep) {
    // The first ten seconds of a twenty-second clip's sound destroyed: the decoder refuses far
    // more packets in a row than it ever decodes there. What decodes after them is kept, in step
    // with the pictures beside them, and alone.
    const std::filesystem::path clean = Media::Get("mkv_h264_aac_20s");
    const int pictures = DecodeEverything(clean).videoFrames;
    const struct {
        const char* name;
        void (*spoil)(PacketToEdit&);
    } damages[] = {
        {"zeroed", [](PacketToEdit& p) { p.Zero(); }},
        {"noise", [](PacketToEdit& p) { p.Randomise(); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        const std::filesystem::path spoilt = dir.path() / "spoilt.mkv";
        ASSERT_TRUE(EditPackets(clean, spoilt, [&](PacketToEdit& p) {
            if (p.audio && p.seconds < 10) damage.spoil(p);
        }));
        Outcome run = Convert(spoilt, dir.path() / "out.mkv", Video("mpeg4", RateModeQuality, 3),
                              Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        EXPECT_EQ(DecodeEverything(dir.path() / "out.mkv").videoFrames, pictures);
        const SoundPlaces places = MeasureSound(dir.path() / "out.mkv");
        EXPECT_NEAR(places.onset, 10, 0.1) << places;
        EXPECT_NEAR(places.soundEnd, 20, 0.1) << places;

        run = Convert(spoilt, dir.path() / "out.mp3", Video("", RateModeQuality, 0),
                      Audio("libmp3lame", RateModeQuality, 2, "fltp"), "mp3");
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        EXPECT_NEAR(ProbeDuration(dir.path() / "out.mp3"), 10, 0.1);
    }
}

TEST_F(DamagedSourceTest, DamagedPacketsAreNotCountedAsPacketsWithAWrongTime) {
    // The first ten seconds of the sound turned to noise, its times untouched: the packets its
    // decoder refuses are damage, and the log counts them as such, not as wrong times put in
    // place, whether the output keeps the pictures or the sound alone. The clean clip has
    // neither.
    const std::filesystem::path clean = Media::Get("mkv_h264_aac_20s");
    const std::filesystem::path spoilt = dir.path() / "spoilt.mkv";
    ASSERT_TRUE(EditPackets(clean, spoilt, [](PacketToEdit& p) {
        if (p.audio && p.seconds < 10) p.Randomise();
    }));
    for (const auto& source : {clean, spoilt}) {
        for (const char* preset : {"MP3", "MP4"}) {
            SCOPED_TRACE(source.filename().string() + " as " + preset);
            {
                std::lock_guard lock(g_logLinesMutex);
                g_logLines.clear();
            }
            const PresetCase& c = FindPreset(preset);
            const Outcome run = Convert(source, dir.path() / ("out." + std::string(c.extension)),
                                        VideoOf(c), AudioOf(c), c.muxer);
            ASSERT_EQ(run.errorCode, 0) << run.errorText;
            for (const std::string& line : LinesWith("with a wrong time put in place in all: "))
                ADD_FAILURE() << line;
            EXPECT_EQ(LinesWith("damaged packets of stream 1 dropped in all: ").size(),
                      source == spoilt ? 1u : 0u);
        }
    }
}

TEST_F(DamagedSourceTest, AChainedOggFileKeepsWhatItsDemuxerReads) {
    // Two 3 s Ogg files joined end to end. FFmpeg 5.1's demuxer refuses a second link of sound
    // and pictures whose streams are not the first's (other serial numbers, as two recordings
    // have): the first part is kept, as the ffmpeg program keeps it, and the log says where the
    // reading stopped. Pictures alone, or links of the same streams, it reads on, and the second
    // link's headers come to the decoder mid-stream: both parts are converted.
    const std::string pictures = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 ";
    const std::string tone = "-f lavfi -i sine=sample_rate=44100:duration=3 ";
    const std::string withSound = pictures + tone + "-c:v libtheora -q:v 7 -c:a libvorbis";
    const struct {
        const char* name;
        std::string recipe;  // to be followed by the serial numbers and the path
        bool sameStreams;
        int pictures;
        bool stops;
    } chains[] = {
        {"sound and pictures", withSound, false, 75, true},
        {"pictures only", pictures + "-c:v libtheora -q:v 7", false, 150, false},
        {"sound and pictures, the same streams", withSound, true, 150, false},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        {
            std::lock_guard lock(g_logLinesMutex);
            g_logLines.clear();
        }
        std::string bytes;
        for (int link = 0; link < 2; ++link) {
            const std::filesystem::path path = dir.path() / "link.ogv";
            const int serials = chain.sameStreams ? 0 : 10 * link;
            const std::string command = "ffmpeg -nostdin -v error -y " + chain.recipe +
                                        " -fflags +bitexact -serial_offset " +
                                        std::to_string(serials) + " '" + path.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            bytes += ReadFileBytes(path);
        }
        const std::filesystem::path source = dir.Write("chained.ogv", bytes);

        Outcome run = ConvertToMkv(source, "out.mkv");
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        const Decoded output = DecodeEverything(dir.path() / "out.mkv");
        EXPECT_EQ(output.videoFrames, chain.pictures);
        EXPECT_EQ(output.failures, 0);
        const auto stopped = LinesWith(source.string() + ": reading stopped at ");
        if (chain.stops) {
            ASSERT_EQ(stopped.size(), 1u);
            EXPECT_EQ(stopped[0], source.string() + ": reading stopped at 3.00 s: Not yet " +
                                      "implemented in FFmpeg, patches welcome");
            const SoundPlaces places = MeasureSound(dir.path() / "out.mkv");
            EXPECT_NEAR(places.pictureEnd, 3, 0.1) << places;
            EXPECT_NEAR(places.soundEnd, 3, 0.1) << places;
        } else {
            EXPECT_TRUE(stopped.empty());
        }
    }
}

// Stands in for the decoders' avcodec_receive_frame: the sound frames that g_odd picks (by their
// number, from 1) come with forty channels of no known layout, as a damaged AAC packet can decode,
// a shape the converter cannot mix down.
std::atomic<int> g_soundFrames{0};
bool (*g_odd)(int frame) = nullptr;
int (*g_realReceive)(AVCodecContext*, AVFrame*) = nullptr;

int ReceiveWithOddFrames(AVCodecContext* context, AVFrame* frame) {
    const int result = g_realReceive(context, frame);
    if (result < 0 || context->codec_type != AVMEDIA_TYPE_AUDIO || !g_odd(++g_soundFrames))
        return result;
    const int format = frame->format;
    const int rate = frame->sample_rate;
    const int samples = frame->nb_samples;
    const std::int64_t pts = frame->pts;
    const std::int64_t timestamp = frame->best_effort_timestamp;
    g_ffUtil.av_frame_unref(frame);
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    frame->pts = pts;
    frame->best_effort_timestamp = timestamp;
    g_ffUtil.av_channel_layout_default(&frame->ch_layout, 40);
    if (g_ffUtil.av_frame_get_buffer(frame, 0) < 0) return AVERROR(ENOMEM);
    g_ffUtil.av_samples_set_silence(frame->extended_data, 0, samples, 40,
                                    static_cast<AVSampleFormat>(format));
    return result;
}

// Converts the clip with the frames odd picks made odd; the sound frames decoded in all.
Outcome ConvertWithOddFrames(const std::filesystem::path& source,
                             const std::filesystem::path& target,
                             std::shared_ptr<FfStreamVideo> video, bool (*odd)(int),
                             int* soundFrames = nullptr) {
    g_realReceive = g_ffCodec.avcodec_receive_frame;
    g_soundFrames = 0;
    g_odd = odd;
    g_ffCodec.avcodec_receive_frame = &ReceiveWithOddFrames;
    Outcome run = Convert(source, target, std::move(video),
                          Audio("libmp3lame", RateModeQuality, 2, "fltp"), "matroska");
    g_ffCodec.avcodec_receive_frame = g_realReceive;
    if (soundFrames) *soundFrames = g_soundFrames;
    return run;
}

TEST_F(DamagedSourceTest, ASoundFrameNoConverterTakesIsDroppedAsDamage) {
    // One such frame amid the sound, and one as its very last frame: each is dropped, named once
    // and counted.
    const std::filesystem::path source = Media::Get("mp4_h264_aac_long");
    int frames = 0;
    ASSERT_EQ(ConvertWithOddFrames(
                  source, dir.path() / "clean.mkv", Video("mpeg4", RateModeQuality, 3),
                  [](int) { return false; }, &frames)
                  .errorCode,
              0);
    static int last = 0;
    last = frames;
    ASSERT_GT(last, 100);
    for (bool (*odd)(int) :
         {+[](int frame) { return frame == 100; }, +[](int frame) { return frame == last; }}) {
        {
            std::lock_guard lock(g_logLinesMutex);
            g_logLines.clear();
        }
        Outcome run = ConvertWithOddFrames(source, dir.path() / "out.mkv",
                                           Video("mpeg4", RateModeQuality, 3), odd);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        const SoundPlaces made = MeasureSound(dir.path() / "out.mkv");
        EXPECT_NEAR(made.soundEnd, made.pictureEnd, 0.3) << made;
        EXPECT_EQ(LinesWith(source.string() + ": a sound frame of stream 1 that could not be "
                                              "converted was dropped: Invalid argument")
                      .size(),
                  1u);
        EXPECT_EQ(LinesWith(source.string() + ": sound frames of stream 1 that could not be "
                                              "converted dropped in all: 1")
                      .size(),
                  1u);
    }
}

TEST_F(DamagedSourceTest, SoundThatCannotBeConvertedIsLeftOutBesideThePictures) {
    // Every sound frame of a shape the converter cannot take: it is asked once, and every line of
    // the conversion names the source; the pictures are written without the sound, and alone the
    // sound fails the conversion.
    const std::filesystem::path source = Media::Get("mp4_h264_aac_long");
    const auto every = +[](int) { return true; };
    Outcome run = ConvertWithOddFrames(source, dir.path() / "out.mkv",
                                       Video("mpeg4", RateModeQuality, 3), every);
    ASSERT_EQ(run.errorCode, 0) << run.errorText;
    const Decoded output = DecodeEverything(dir.path() / "out.mkv");
    EXPECT_EQ(output.videoFrames, DecodeEverything(source).videoFrames);
    EXPECT_EQ(output.audioFrames, 0);
    EXPECT_EQ(LinesWith(source.string() +
                        ": the sound of stream 1 could not be converted and was left out: "
                        "Invalid argument")
                  .size(),
              1u);
    {
        std::lock_guard lock(g_logLinesMutex);
        ASSERT_FALSE(g_logLines.empty());
        for (const std::string& line : g_logLines)
            EXPECT_EQ(line.rfind(source.string() + ": ", 0), 0u) << line;
    }
    // The converter's own complaint, once.
    EXPECT_EQ(LinesWith("Rematrix is needed").size(), 1u);

    run = ConvertWithOddFrames(source, dir.path() / "out.mka", Video("", RateModeQuality, 0),
                               every);
    EXPECT_EQ(run.errorCode, AVERROR(EINVAL));
    EXPECT_EQ(run.errorText,
              source.string() + ": the source's sound could not be converted: Invalid argument");
}

}  // namespace
