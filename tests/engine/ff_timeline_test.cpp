// Where an output's sound and pictures lie in time against the source's: gaps and late starts
// kept, wrong timestamps not taken for gaps, splices of another clock, pictures that come faster
// than the output's rate.

#include "engine/ff_transcoder.h"

#include "engine/ff_api.h"
#include "engine/ff_log_route.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/engine/ff_marked_seconds.h"
#include "tests/engine/ff_test_input.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_lines.h"
#include "tests/support/packet_edit.h"
#include "tests/support/pes_times.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace test;

class FfTimelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::BindSystemFfmpeg());
        g_ffUtil.av_log_set_level(AV_LOG_QUIET);
    }
    // Runs the ffmpeg program's command line (after "ffmpeg -nostdin -v error -y").
    static void Make(const std::string& arguments) {
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    test::TempDir dir;
};

TEST_F(FfTimelineTest, TheSoundKeepsItsPlaceAgainstThePictures) {
    constexpr double kFrame = 1.0 / 25;
    // A tone with a hole from 1 to 2.5 s, one that starts a second after the pictures, and one
    // with both written to a pipe, as live and browser recordings are, so that the file states
    // no length.
    const std::string pictures = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 ";
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 ";
    const std::string codecs = " -c:v libx264 -preset ultrafast -c:a aac ";
    const struct {
        const char* name;
        std::string recipe;  // ends in the target's muxer, to be followed by the path
        bool toPipe;
        double gapStart, gapEnd, onset;
    } sources[] = {
        {"hole", pictures + tone + "-af \"aselect='not(between(t,1,2.5))'\"" + codecs, false, 1.0,
         2.5, 0},
        {"late", pictures + "-itsoffset 1 " + tone + codecs, false, 0, 0, 1.0},
        {"late with a hole, no stated length",
         pictures + "-itsoffset 1 " + tone + "-af \"aselect='not(between(t,2,2.5))'\"" + codecs +
             "-f matroska",
         true, 2.0, 2.5, 1.0},
    };
    // AVI cannot state the MP3 encoder's start-up delay (1105 samples at 44100 Hz): its sound
    // comes that much later throughout.
    const struct {
        const char* preset;
        double unstatedDelay;
    } outputs[] = {{"MP4", 0}, {"AVI", 1105.0 / 44100}, {"WebM", 0}, {"MKV", 0}};
    for (const auto& source : sources) {
        const std::filesystem::path clip = dir.path() / (std::string(source.name) + ".mkv");
        Make(source.recipe + (source.toPipe ? " - > '" : " '") + clip.string() + "'");
        if (source.toPipe) {
            // The clip states no length.
            ASSERT_LE(ProbeDuration(clip), 0) << clip;
        }
        const SoundPlaces original = MeasureSound(clip);
        // The clip's sound lies where its recipe puts it.
        ASSERT_NEAR(original.onset, source.onset, kFrame) << original;
        ASSERT_NEAR(original.gapStart, source.gapStart, kFrame) << original;
        ASSERT_NEAR(original.gapEnd, source.gapEnd, kFrame) << original;

        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(source.name) + " as " + output.preset);
            const PresetCase& c = FindPreset(output.preset);
            const std::filesystem::path target = dir.path() / ("out." + std::string(c.extension));
            Outcome run = Convert(clip, target, VideoOf(c), AudioOf(c), c.muxer);
            ASSERT_EQ(run.errorCode, 0) << run.errorText;
            const SoundPlaces out = MeasureSound(target);
            const double delay = output.unstatedDelay;
            EXPECT_NEAR(out.onset - delay, original.onset, kFrame) << out;
            EXPECT_NEAR(out.gapStart - (out.gapEnd > 0 ? delay : 0), original.gapStart, kFrame)
                << out;
            EXPECT_NEAR(out.gapEnd - (out.gapEnd > 0 ? delay : 0), original.gapEnd, kFrame) << out;
            EXPECT_NEAR(out.soundEnd - delay, original.soundEnd, kFrame) << out;
            // AVI counts the encoder's reordering delay as a picture more.
            EXPECT_NEAR(out.pictureEnd, original.pictureEnd, 2 * kFrame + 1e-3) << out;
        }
    }

    // A continuous sound is left as it was: not a sample of silence added or cut, whatever its
    // container, resampled (the 48000 Hz sources) or not. (Not the WMV clip: its decoder drops
    // its first two frames, so that its sound does start 92 ms after the stream.)
    auto flac = Audio("flac", RateModeCompressionLevel, 5, "s16");
    flac->sample_rate = 44100;
    for (const char* name :
         {"mp4_h264_aac", "mkv_h264_2audio_sub", "avi_mpeg4_mp3", "mov_mjpeg_pcm",
          "webm_vp8_vorbis", "ts_mpeg2_mp2", "flv_flv1_mp3", "ogv_theora_vorbis", "mkv_h264_vfr"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path source = test::Media::Get(name);
        const std::filesystem::path withPictures = dir.path() / "continuous.mkv";
        const std::filesystem::path soundOnly = dir.path() / "continuous.mka";
        ASSERT_EQ(
            Convert(source, withPictures, Video("mpeg4", RateModeQuality, 3), flac, "matroska")
                .errorCode,
            0);
        ASSERT_EQ(
            Convert(source, soundOnly, Video("", RateModeQuality, 0), flac, "matroska").errorCode,
            0);
        // The packets of its first sound stream are those of that stream converted alone.
        const auto both = PacketDigests(withPictures);
        const auto alone = PacketDigests(soundOnly);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_NE(std::find(both.begin(), both.end(), alone[0]), both.end());
    }
}

// A broadcast recording: H.264 and MPEG audio in a transport stream.
std::filesystem::path BroadcastClip() {
    test::MediaClip clip;
    clip.name = "ts_h264_mp2_4s";
    clip.extension = "ts";
    clip.muxer = "mpegts";
    clip.video = {"h264", "libx264", 160, 120, 25, 1, {"-preset", "ultrafast"}};
    clip.audio = {{"mp2", "mp2", 48000, 2}};
    clip.seconds = 4.0;
    return test::Media::Make(clip);
}

TEST_F(FfTimelineTest, AWrongTimeIsTakenNeitherForAGapNorForARestartedClock) {
    // One PES header's time off in a transport stream, whose clock may start again mid-file: every
    // frame the header covers comes at the wrong time. Sound or a picture late or early, amid the
    // stream or at its very end, is put where it belongs and what comes after it stays in step:
    // the output is that of the clip with every time right, packet for packet.
    const std::filesystem::path source = BroadcastClip();
    const int soundHeaders = CountPesHeaders(source, /*sound=*/true);
    const int pictureHeaders = CountPesHeaders(source, /*sound=*/false);
    ASSERT_GT(soundHeaders, 10);
    ASSERT_GT(pictureHeaders, 10);
    const struct {
        const char* name;
        bool sound;
        int header;
        double off;
    } faults[] = {
        {"sound late amid the sound", true, soundHeaders / 3, 2.0},
        {"sound early amid the sound", true, soundHeaders / 3, -2.0},
        {"sound late at its end", true, soundHeaders - 1, 2.0},
        {"sound far late at its end", true, soundHeaders - 1, 600.0},
        {"a picture early", false, pictureHeaders / 3, -2.0},
        {"a picture late", false, pictureHeaders / 3, 2.0},
        {"the last picture late", false, pictureHeaders - 1, 2.0},
    };
    for (const char* preset : {"MP4", "AVI", "MKV", "WebM"}) {
        const PresetCase& c = FindPreset(preset);
        const std::filesystem::path expected = dir.path() / ("clean." + std::string(c.extension));
        ASSERT_EQ(Convert(source, expected, VideoOf(c), AudioOf(c), c.muxer).errorCode, 0);
        const SoundPlaces want = MeasureSound(expected);
        const auto wantPackets = PacketDigests(expected);
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + " as " + preset);
            const std::filesystem::path wrong = dir.path() / "wrong.ts";
            std::filesystem::copy_file(source, wrong,
                                       std::filesystem::copy_options::overwrite_existing);
            ASSERT_TRUE(MovePesTimes(wrong, fault.sound, fault.header, fault.off));
            const std::filesystem::path target = dir.path() / ("wrong." + std::string(c.extension));
            Outcome run = Convert(wrong, target, VideoOf(c), AudioOf(c), c.muxer);
            ASSERT_EQ(run.errorCode, 0) << run.errorText;
            const SoundPlaces got = MeasureSound(target);
            EXPECT_NEAR(got.soundEnd, want.soundEnd, 0.1) << got;
            EXPECT_NEAR(got.pictureEnd, want.pictureEnd, 0.1) << got;
            EXPECT_NEAR(got.gapEnd - got.gapStart, 0, 0.1) << got;
            EXPECT_EQ(PacketDigests(target), wantPackets);
        }
    }
}

TEST_F(FfTimelineTest, PicturesThatComeFasterThanTheOutputsRateAreLeftOutNotStretched) {
    // Its stated rate is the first part's, 25 pictures a second (the probe's guess from its first
    // hundred pictures); then 75 a second follow.
    const std::filesystem::path clip = dir.path() / "rising.mp4";
    Make(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=4 "
        "-f lavfi -i testsrc2=size=160x120:rate=75:duration=1 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 "
        "-filter_complex \"[0:v][1:v]concat=n=2:v=1[v]\" -map \"[v]\" -map 2:a -fps_mode vfr "
        "-c:v libx264 -preset ultrafast -c:a aac '" +
        clip.string() + "'");
    const SoundPlaces original = MeasureSound(clip);
    ASSERT_NEAR(original.soundEnd, 5.0, 0.05) << original;
    ASSERT_NEAR(original.pictureEnd, 5.0, 0.05) << original;
    ASSERT_EQ(DecodeEverything(clip).videoFrames, 100 + 75);

    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    for (const char* preset : {"MP4", "AVI", "WebM"}) {
        SCOPED_TRACE(preset);
        {
            std::lock_guard lock(test::g_logLinesMutex);
            test::g_logLines.clear();
        }
        const PresetCase& c = FindPreset(preset);
        const std::filesystem::path target = dir.path() / ("out." + std::string(c.extension));
        Outcome run = Convert(clip, target, VideoOf(c), AudioOf(c), c.muxer);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        const SoundPlaces out = MeasureSound(target);
        EXPECT_NEAR(out.pictureEnd, out.soundEnd, 0.3) << out;
        EXPECT_NEAR(out.pictureEnd, original.pictureEnd, 0.3) << out;
        // 25 pictures a second throughout: two of every three of the second part's are left
        // out, and the log says how many.
        const int pictures = DecodeEverything(target).videoFrames;
        EXPECT_NEAR(pictures, 100 + 25, 2);
        const std::string line = clip.string() +
                                 ": pictures that came faster than the output's 25 a second " +
                                 "left out in all: " + std::to_string(175 - pictures);
        std::lock_guard lock(test::g_logLinesMutex);
        EXPECT_TRUE(std::find(test::g_logLines.begin(), test::g_logLines.end(), line) !=
                    test::g_logLines.end())
            << "no line: " << line;
    }
    RouteFfmpegLog(nullptr);
}

// A source a hair faster than the rate it states (25.25 pictures a second, stated 25) gains a
// tick of the output's rate every 4 s. Each picture goes on the next free tick until it lags more
// than the ffmpeg program's margin: its MP4 keeps all 200, and where times are kept one is left
// out, as in the program's own outputs.
TEST_F(FfTimelineTest, ASourceAHairFasterThanItsStatedRateKeepsItsPictures) {
    const std::filesystem::path clip = dir.path() / "faster.ts";
    Make(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=8 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=7.92 "
        "-vf settb=1/90000,setpts=PTS*0.99 -fps_mode passthrough -c:v libx264 -preset ultrafast "
        "-bf 0 -c:a mp2 '" +
        clip.string() + "'");
    ASSERT_EQ(DecodeEverything(clip).videoFrames, 200);
    const struct {
        const char* preset;
        int pictures;
    } outputs[] = {{"MP4", 200}, {"MKV", 199}, {"AVI", 199}};
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.preset);
        const PresetCase& c = FindPreset(output.preset);
        const std::filesystem::path target = dir.path() / ("out." + std::string(c.extension));
        Outcome run = Convert(clip, target, VideoOf(c), AudioOf(c), c.muxer);
        ASSERT_EQ(run.errorCode, 0) << run.errorText;
        EXPECT_EQ(DecodeEverything(target).videoFrames, output.pictures);
        const SoundPlaces out = MeasureSound(target);
        EXPECT_NEAR(out.pictureEnd, out.soundEnd, 0.1) << out;
    }
}

TEST_F(FfTimelineTest, JoinedRecordingsKeepEveryPictureInStepWithTheSound) {
    // Recordings joined end to end, as camera segments and broadcast captures are: each part's
    // clock starts at the same time again. Every picture is kept, the second part's first one
    // right after the first part's last, and the sound ends with the pictures.
    const auto part = [](double seconds, const std::string& codecs) {
        const std::string length = std::to_string(seconds);
        return "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + length +
               " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length + " " +
               codecs;
    };
    const std::string h264 = "-c:v libx264 -preset ultrafast -g 25 ";
    const struct {
        const char* name;
        double first, second;
        std::string codecs;  // and the muxer, to be followed by the path
    } joins[] = {
        {"transport streams, MPEG audio", 4, 3, h264 + "-c:a mp2 -f mpegts"},
        {"transport streams, AAC", 3, 6, h264 + "-c:a aac -f mpegts"},
        {"program streams", 4, 3, "-c:v mpeg2video -q:v 4 -c:a mp2 -f vob"},
    };
    for (const auto& join : joins) {
        const std::filesystem::path clip = dir.path() / "joined";
        {
            std::ofstream out(clip, std::ios::binary);
            for (double seconds : {join.first, join.second}) {
                const std::filesystem::path piece = dir.path() / "part";
                Make(part(seconds, join.codecs) + " '" + piece.string() + "'");
                out << ReadFileBytes(piece);
            }
        }
        const int pictures = static_cast<int>(25 * (join.first + join.second));
        ASSERT_EQ(DecodeEverything(clip).videoFrames, pictures) << join.name;
        for (const char* preset : {"MP4", "AVI", "MKV"}) {
            SCOPED_TRACE(std::string(join.name) + " as " + preset);
            const PresetCase& c = FindPreset(preset);
            const std::filesystem::path target = dir.path() / ("out." + std::string(c.extension));
            Outcome run = Convert(clip, target, VideoOf(c), AudioOf(c), c.muxer);
            ASSERT_EQ(run.errorCode, 0) << run.errorText;
            const Decoded out = DecodeEverything(target);
            EXPECT_EQ(out.videoFrames, pictures);
            std::vector<double> times = out.pictureTimes;
            std::sort(times.begin(), times.end());
            ASSERT_EQ(times.size(), static_cast<std::size_t>(pictures));
            // From the second picture: AVI's decoders guess the first pictures' times from the
            // order their packets come in, and give the second the third's time.
            double widest = 0;
            for (std::size_t i = 2; i < times.size(); ++i)
                widest = std::max(widest, times[i] - times[i - 1]);
            EXPECT_LT(widest, 1.5 / 25) << "a hole between pictures";
            const SoundPlaces places = MeasureSound(target);
            EXPECT_NEAR(places.pictureEnd, join.first + join.second, 0.1) << places;
            EXPECT_NEAR(places.soundEnd, places.pictureEnd, 0.1) << places;
            EXPECT_NEAR(places.gapEnd - places.gapStart, 0, 0.1) << places;
        }
    }
}

// The MP4 preset's conversion of a source, measured by its marks.
MarkedTimeline MarkedMp4Of(const std::filesystem::path& source, const std::filesystem::path& folder,
                           bool collectLog = false) {
    const PresetCase& mp4 = FindPreset("MP4");
    const std::filesystem::path target = folder / "out.mp4";
    if (collectLog) {
        std::lock_guard lock(test::g_logLinesMutex);
        test::g_logLines.clear();
    }
    const Outcome run = Convert(source, target, VideoOf(mp4), AudioOf(mp4), mp4.muxer);
    EXPECT_EQ(run.errorCode, 0) << run.errorText;
    return MeasureMarkedTimeline(target);
}

const std::string kTransportMp2 = "-c:v libx264 -preset ultrafast -g 25 -c:a mp2 -f mpegts";
const std::string kTransportAac =
    "-c:v libx264 -preset ultrafast -g 25 -c:a aac -b:a 128k -f mpegts";

TEST_F(FfTimelineTest, ALoneWrongSoundTimeMidFileLeavesNeitherSilenceNorDelay) {
    // Twenty seconds of a broadcast recording, the sound header at 8 s with its times 5 s off:
    // its frames go back where they belong, the sound after them stays with its pictures, and no
    // silence stands in for the frames.
    for (double off : {5.0, -5.0}) {
        SCOPED_TRACE(off);
        const std::filesystem::path source = dir.path() / "wrong.ts";
        MakeMarkedPart({20}, kTransportMp2, source);
        const std::vector<PesHeader> headers = ListPesHeaders(source, /*sound=*/true);
        ASSERT_FALSE(headers.empty());
        const auto at8 = std::find_if(headers.begin(), headers.end(), [&](const PesHeader& h) {
            return h.pts >= headers.front().pts + 8 * 90000;
        });
        ASSERT_NE(at8, headers.end());
        ASSERT_TRUE(
            MovePesTimes(source, /*sound=*/true, static_cast<int>(at8 - headers.begin()), off));
        const MarkedTimeline got = MarkedMp4Of(source, dir.path());
        EXPECT_EQ(got.pictures.size(), 500u) << got;
        ExpectMarksInStep(got, MarksOfPartsInARow({20}), 0.1);
        EXPECT_TRUE(got.quiet.empty()) << got;
        EXPECT_NEAR(got.pictureEnd, 20, 1e-3) << got;
        EXPECT_NEAR(got.soundEnd, got.pictureEnd, 0.05) << got;
    }
}

TEST_F(FfTimelineTest, SoundThatFirstComesPastWhatTheDemuxerReadsAtOpenStaysInPlace) {
    // Twenty seconds of pictures in a transport stream with AAC sound from 10 s on: when the file
    // is opened the demuxer has read no sound packet, nor learnt the sound's format. The sound
    // comes in at 10 s, silent before, and ends with the pictures.
    const std::filesystem::path pictures = dir.path() / "pictures.ts";
    MakeMarkedPart({20}, "-an -c:v libx264 -preset ultrafast -g 25 -f mpegts", pictures);
    const std::filesystem::path source = dir.path() / "late.ts";
    std::vector<std::string> args = {"-nostdin",        "-v",         "error", "-y", "-i",
                                     pictures.string(), "-itsoffset", "10"};
    for (const std::string& a : MarkedSound({10})) args.push_back(a);
    for (const char* a : {"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a",
                          "128k", "-f", "mpegts"})
        args.push_back(a);
    args.push_back(source.string());
    RunFfmpeg("late sound", args);
    {
        // Opened, the file names the sound stream but not its format.
        AVFormatContext* format = OpenTestInput(source);
        ASSERT_NE(format, nullptr);
        ASSERT_EQ(format->nb_streams, 2u);
        EXPECT_EQ(format->streams[1]->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(format->streams[1]->codecpar->sample_rate, 0);
        g_ffFormat.avformat_close_input(&format);
    }

    const MarkedTimeline got = MarkedMp4Of(source, dir.path());
    EXPECT_EQ(got.pictures.size(), 500u) << got;
    const std::vector<double> marks = MarksOfPartsInARow({20});
    ExpectMarks(got, marks, std::vector<double>(marks.begin() + 10, marks.end()), 0.1);
    // Silence, or no sound, before it.
    ASSERT_EQ(got.quiet.size(), 1u) << got;
    EXPECT_NEAR(got.quiet[0].first, 0, 0.02) << got;
    EXPECT_NEAR(got.quiet[0].second, 10, 0.05) << got;
    EXPECT_NEAR(got.pictureEnd, 20, 1e-3) << got;
    EXPECT_NEAR(got.soundEnd, got.pictureEnd, 0.05) << got;
}

TEST_F(FfTimelineTest, AHoleInBothStreamsNearTheStartStaysWhereItIs) {
    // Matroska with neither pictures nor sound from 0.48 to 1.52 s: what comes before the hole
    // stays at 0, and the hole stays between the two stretches.
    const std::filesystem::path source = dir.path() / "hole.mkv";
    Make(
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 "
        "-f lavfi -i sine=f=440:sample_rate=48000:duration=4 "
        "-vf \"select='not(between(t,0.48,1.52))'\" -af \"aselect='not(between(t,0.48,1.52))'\" "
        "-fps_mode passthrough -c:v libx264 -preset ultrafast -c:a mp2 -b:a 192k '" +
        source.string() + "'");
    const MarkedTimeline got = MarkedMp4Of(source, dir.path());
    constexpr double kFrame = 1.0 / 25;
    // Pictures 0 to 0.44 s and 1.56 to 3.96 s.
    ASSERT_EQ(got.pictures.size(), 12u + 61u) << got;
    EXPECT_NEAR(got.pictures[11], 0.44, 1e-3) << got;
    EXPECT_NEAR(got.pictures[12], 1.56, 1e-3) << got;
    EXPECT_NEAR(got.pictureEnd, 4, 1e-3) << got;
    // MP2's frames of 24 ms blur the sound's edges.
    EXPECT_NEAR(got.soundStart, 0, kFrame) << got;
    ASSERT_EQ(got.quiet.size(), 1u) << got;
    EXPECT_NEAR(got.quiet[0].first, 0.48, kFrame) << got;
    EXPECT_NEAR(got.quiet[0].second, 1.52, kFrame) << got;
    EXPECT_NEAR(got.soundEnd, 4, kFrame) << got;
}

TEST_F(FfTimelineTest, APictureLeftOutForComingBehindStandsInTheGapItLeaves) {
    // Matroska pictures with B-frames, five in a row shown 2.07 s early (a faulty recorder's): they
    // come behind the pictures written and are left out. A container filled at a constant rate
    // shows the latest picture decoded until the pictures go on, as the ffmpeg program's does, so
    // the gap they leave stands still no longer than its does.
    const std::filesystem::path clean = dir.path() / "clean.mkv";
    Make(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 "
        "-f lavfi -i sine=f=440:sample_rate=48000:duration=3 "
        "-c:v libx264 -preset ultrafast -bf 2 -c:a mp2 '" +
        clean.string() + "'");
    // Matroska stores presentation times alone; the muxer wants decoding times that rise and lie
    // before them, so every packet gets one 4 s back: a picture's by its place in the stream.
    const std::filesystem::path source = dir.path() / "early.mkv";
    ASSERT_TRUE(test::EditPackets(clean, source, [](test::PacketToEdit& p) {
        const std::int64_t second = p.packet->time_base.den / p.packet->time_base.num;
        p.packet->dts = (p.video ? p.number * second / 25 : p.packet->pts) - 4 * second;
        if (p.video && p.number >= 55 && p.number < 60) p.MovePts(-2.07);
    }));
    const MarkedTimeline got = MarkedMp4Of(source, dir.path());
    ASSERT_GE(got.pictures.size(), 70u) << got;
    double still = 0;
    for (std::size_t i = 1; i < got.pictures.size(); ++i)
        still = std::max(still, got.pictures[i] - got.pictures[i - 1]);
    EXPECT_LE(still, 0.16 + 1e-3) << got;
    EXPECT_NEAR(got.pictureEnd, 3, 1e-3) << got;
}

TEST_F(FfTimelineTest, AShortSpliceOfAnotherClockLosesNoPicture) {
    // A broadcast recording with a stretch of another recording spliced in, whose clock has nothing
    // to do with it; its own clock ran on meanwhile. Every picture of the three is kept, none is
    // taken for one that came faster than the output's rate, and each part's sound stays with its
    // pictures.
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    for (double splice : {0.7, 0.9}) {
        SCOPED_TRACE(splice);
        const std::string clock = " -output_ts_offset ";
        const std::filesystem::path source = dir.path() / "spliced.ts";
        JoinMarkedRecordings(
            {{{4, "red", 300}, kTransportAac + clock + "10"},
             {{splice, "blue", 500}, kTransportAac + clock + "50.00267"},
             {{3, "yellow", 300}, kTransportAac + clock + std::to_string(14 + splice)}},
            dir.path(), source);
        const MarkedTimeline got = MarkedMp4Of(source, dir.path(), /*collectLog=*/true);
        const double shown = 7 + PicturesSeconds(splice);
        EXPECT_EQ(got.pictures.size(), static_cast<std::size_t>(std::lround(shown * 25))) << got;
        ExpectMarksInStep(got, MarksOfPartsInARow({4, splice, 3}), 0.1);
        EXPECT_TRUE(got.quiet.empty()) << got;
        EXPECT_NEAR(got.pictureEnd, shown, 1e-3) << got;
        EXPECT_NEAR(got.soundEnd, got.pictureEnd, 0.05) << got;
        std::lock_guard lock(test::g_logLinesMutex);
        for (const std::string& line : test::g_logLines)
            EXPECT_EQ(line.find("came faster than the output's"), std::string::npos) << line;
    }
    RouteFfmpegLog(nullptr);
}

}  // namespace
