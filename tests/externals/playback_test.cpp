#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/graph/com_runtime.h"
#include "platform/graph_runtime/vmr9_interfaces.h"
#include "tests/externals/playback_graph.h"
#include "tests/graph_support/test_clock.h"
#include "tests/support/graph_run.h"
#include "tests/support/pes_times.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"

namespace {

constexpr REFERENCE_TIME kMs = MILLISECONDS;

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { UseBuiltFilterLibraries(); }
};

// Every frame the file holds, at the time FFmpeg's prober gives it.
void ExpectEveryFrame(const std::vector<RenderedSample>& frames,
                      const std::filesystem::path& clip) {
    std::vector<ProbedFrame> probed = ProbeFrames(clip, 'v');
    ASSERT_EQ(frames.size(), probed.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_LE(std::llabs(frames[i].start - probed[i].start), kMs) << "frame " << i;
    }
}

// The sound without a gap, from its first time to its last sample: as many samples as the prober
// decodes (those before time 0 are cut off).
void ExpectAllTheSound(const std::vector<RenderedSample>& sound,
                       const std::filesystem::path& clip) {
    std::vector<ProbedFrame> probed = ProbeFrames(clip, 'a');
    const int rate = ProbeSampleRate(clip);
    ASSERT_FALSE(probed.empty());
    ASSERT_GT(rate, 0);
    REFERENCE_TIME expected = 0;
    for (const ProbedFrame& f : probed) {
        REFERENCE_TIME end = f.start + static_cast<REFERENCE_TIME>(f.samples) * UNITS / rate;
        expected += std::max<REFERENCE_TIME>(0, end - std::max<REFERENCE_TIME>(0, f.start));
    }
    ASSERT_FALSE(sound.empty());
    EXPECT_LE(std::llabs(sound.front().start - std::max<REFERENCE_TIME>(0, probed.front().start)),
              kMs);
    for (std::size_t i = 1; i < sound.size(); ++i) {
        EXPECT_LE(std::llabs(sound[i].start - sound[i - 1].stop), kMs) << "buffer " << i;
    }
    EXPECT_LE(std::llabs(RenderedLength(sound) - expected), 5 * kMs);
}

TEST_F(PlaybackTest, PlaysEachClipToTheEndWithEveryFrameAndAllTheSound) {
    for (const char* name : {"mp4_h264_aac", "avi_mpeg4_mp3", "webm_vp8_vorbis", "mp4_h264_video",
                             "mp3_audio", "wav_pcm"}) {
        SCOPED_TRACE(name);
        const test::MediaClip& clip = test::Media::Describe(name);
        const std::filesystem::path path = test::Media::Get(name);
        Playback p = BuildPlayback(path, {.clock = false});
        ASSERT_EQ(p.videoRenderer != nullptr, !clip.video.codec.empty());
        ASSERT_EQ(p.audioRenderer != nullptr, !clip.audio.empty());
        ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
        ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
        p.control->Stop();
        if (p.videoRenderer) {
            ExpectEveryFrame(Rendered(p.videoRenderer.Get()), path);
            LONG width = 0;
            LONG height = 0;
            ASSERT_EQ(p.videoRenderer.As<IVMRWindowlessControl9>()->GetNativeVideoSize(
                          &width, &height, nullptr, nullptr),
                      S_OK);
            EXPECT_EQ(width, clip.video.width);
            EXPECT_EQ(height, clip.video.height);
        }
        if (p.audioRenderer) {
            ExpectAllTheSound(Rendered(p.audioRenderer.Get()), path);
        }
    }
}

TEST_F(PlaybackTest, AWrongSoundTimeFollowsOnAndAJumpOfTheSourcesTimesIsFollowed) {
    // A transport stream with one sound header's time 2 s late or 2 s early, so that the frames
    // it covers come at the wrong time, and one whose sound's times jump 2 s on for good, as over a
    // hole: a wrong time plays on with no gap, a jump leaves its place.
    const std::filesystem::path source = test::Media::Get("ts_first_program");
    const int headers = test::CountPesHeaders(source, /*sound=*/true);
    ASSERT_GT(headers, 10);
    const int wrong = headers / 3;
    test::TempDir dir;
    const struct {
        const char* name;
        double off;
        bool forGood;
    } cases[] = {{"late", 2.0, false}, {"early", -2.0, false}, {"jump", 2.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path clip = dir.path() / (std::string(c.name) + ".ts");
        std::filesystem::copy_file(source, clip);
        for (int header = wrong; header < (c.forGood ? headers : wrong + 1); ++header)
            ASSERT_TRUE(test::MovePesTimes(clip, /*sound=*/true, header, c.off));
        Playback p = BuildPlayback(clip, {.clock = false});
        ASSERT_TRUE(p.audioRenderer);
        ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
        ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
        p.control->Stop();
        const std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
        ASSERT_FALSE(sound.empty());
        std::vector<REFERENCE_TIME> jumps;
        for (std::size_t i = 1; i < sound.size(); ++i) {
            if (std::llabs(sound[i].start - sound[i - 1].stop) > kMs)
                jumps.push_back(sound[i].start - sound[i - 1].stop);
        }
        if (!c.forGood) {
            EXPECT_TRUE(jumps.empty()) << testing::PrintToString(jumps);
        } else {
            ASSERT_EQ(jumps.size(), 1u) << testing::PrintToString(jumps);
            EXPECT_NEAR(static_cast<double>(jumps[0]), 2.0 * UNITS, 30.0 * kMs);
        }
    }
}

// Waits until the renderer recorded at least count samples.
bool WaitForRendered(IBaseFilter* renderer, std::size_t count) {
    return test::WaitUntil([&] { return Rendered(renderer).size() >= count; },
                           [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

// How much later than its time each sample was presented.
REFERENCE_TIME Lateness(const RenderedSample& s) { return s.presented - s.start; }

// Video and sound presented alike: for each frame, the sound playing at its time was as late.
void ExpectInSync(const std::vector<RenderedSample>& frames,
                  const std::vector<RenderedSample>& sound, REFERENCE_TIME* worst = nullptr) {
    REFERENCE_TIME most = 0;
    for (const RenderedSample& f : frames) {
        auto playing = std::find_if(sound.begin(), sound.end(), [&](const RenderedSample& s) {
            return s.start <= f.start && f.start < s.stop;
        });
        if (playing == sound.end()) {
            continue;
        }
        REFERENCE_TIME apart = std::llabs(Lateness(f) - Lateness(*playing));
        EXPECT_LE(apart, 40 * kMs)
            << "frame at " << f.start << " shown " << Lateness(f) << ", sound at " << playing->start
            << " played " << Lateness(*playing);
        most = std::max<REFERENCE_TIME>(most, apart);
    }
    EXPECT_LE(most, 40 * kMs);
    if (worst) {
        *worst = most;
    }
}

// The samples from the last time the stream started over (times count from each seek's target).
std::vector<RenderedSample> SinceTheLastSeek(std::vector<RenderedSample> samples) {
    std::size_t from = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].start < samples[i - 1].start) {
            from = i;
        }
    }
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(from));
    return samples;
}

// Moves a running graph's clock by hand: once every renderer waits for a time, the clock steps to
// the earliest of them. No sample is due before its renderer waits for it, so each is released at
// its time on the clock however late the machine runs the threads. Steps until done holds, checked
// whenever every renderer waits, or without done until the graph completes.
bool StepTheClock(const Playback& p, TestClock* clock, const std::function<bool()>& done = {}) {
    std::vector<ComPtr<IRenderedSamples>> renderers;
    for (const ComPtr<IBaseFilter>& r : {p.videoRenderer, p.audioRenderer}) {
        if (r) {
            renderers.push_back(r.As<IRenderedSamples>());
        }
    }
    constexpr REFERENCE_TIME kNothing = std::numeric_limits<REFERENCE_TIME>::max();
    for (;;) {
        REFERENCE_TIME next = kNothing;
        bool allWait = test::WaitUntil(
            [&] {
                REFERENCE_TIME now = 0;
                clock->GetTime(&now);
                next = kNothing;
                for (const ComPtr<IRenderedSamples>& r : renderers) {
                    REFERENCE_TIME due = 0;
                    if (r->WaitingFor(&due) != S_OK || due <= now) {
                        return false;
                    }
                    next = std::min(next, due);
                }
                return true;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        if (!allWait) {
            return false;
        }
        if (done) {
            if (done()) {
                return true;
            }
            if (next == kNothing) {
                return false;
            }
        } else if (next == kNothing) {
            return WaitForEvent(p.graph.Get(), EC_COMPLETE);
        }
        clock->Set(next);
    }
}

TEST_F(PlaybackTest, AJoinedRecordingPlaysItsPartsOneAfterTheOtherAndSeeksIntoTheSecond) {
    // Two recordings joined end to end, each one's clock from the same time: the second plays on
    // from where the first stood; once played through, its length is theirs together, and a seek
    // past the first lands in the second, here and after a seek back into the first.
    test::TempDir dir;
    const std::filesystem::path clip = dir.path() / "joined.ts";
    {
        std::ofstream out(clip, std::ios::binary);
        for (const char* tone : {"440", "880"}) {
            const std::filesystem::path part = dir.path() / "part.ts";
            const std::string command =
                std::string(
                    "ffmpeg -nostdin -v error -y -f lavfi -i "
                    "testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i "
                    "sine=frequency=") +
                tone +
                ":sample_rate=48000:duration=3 -c:v libx264 -preset ultrafast -g 25 -c:a mp2 "
                "-f mpegts '" +
                part.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf();
        }
    }
    Playback p = BuildPlayback(clip, {.clock = false});
    ASSERT_TRUE(p.videoRenderer && p.audioRenderer);
    // Before playing, the demuxer's times tell one part's length only.
    LONGLONG duration = 0;
    ASSERT_EQ(p.seeking->GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration), 3.0 * UNITS, 0.2 * UNITS);

    p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
    ASSERT_EQ(p.control->Stop(), S_OK);
    std::vector<RenderedSample> frames = Rendered(p.videoRenderer.Get());
    std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    ASSERT_EQ(frames.size(), 150u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(static_cast<double>(frames[i].start - frames[i - 1].start), 40.0 * kMs, kMs)
            << "frame " << i;
    ASSERT_FALSE(sound.empty());
    for (std::size_t i = 1; i < sound.size(); ++i)
        EXPECT_LE(std::llabs(sound[i].start - sound[i - 1].stop), 20 * kMs) << "buffer " << i;
    EXPECT_NEAR(static_cast<double>(sound.back().stop), 6.0 * UNITS, 0.1 * UNITS);
    ASSERT_EQ(p.seeking->GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration), 6.0 * UNITS, 0.1 * UNITS);

    // 4.5 s is 1.5 s into the second part: a second and a half of pictures to the end (the first
    // part's 1.5 s would leave four and a half); 1 s is in the first part.
    const struct {
        double seconds;
        double left;
    } seeks[] = {{4.5, 1.5}, {1.0, 5.0}, {4.5, 1.5}};
    for (const auto& seek : seeks) {
        SCOPED_TRACE(seek.seconds);
        auto target = static_cast<LONGLONG>(seek.seconds * UNITS);
        ASSERT_EQ(p.control->Pause(), S_OK);
        ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning),
                  S_OK);
        p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
        p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
        ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
        ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
        p.control->Stop();
        frames = SinceTheLastSeek(Rendered(p.videoRenderer.Get()));
        EXPECT_NEAR(static_cast<double>(frames.size()), seek.left * 25, 1.0);
        ASSERT_FALSE(frames.empty());
        EXPECT_NEAR(static_cast<double>(frames.back().stop), seek.left * UNITS, 0.05 * UNITS);
    }
}

TEST_F(PlaybackTest, AChainedOggFileOfPicturesPlaysBothLinks) {
    // Two Theora files joined end to end: the second link's headers reach the decoder mid-stream,
    // and the pictures after them play too.
    test::TempDir dir;
    const std::filesystem::path clip = dir.path() / "chained.ogv";
    {
        std::ofstream out(clip, std::ios::binary);
        for (const char* serials : {"0", "10"}) {
            const std::filesystem::path link = dir.path() / "link.ogv";
            const std::string command =
                std::string(
                    "ffmpeg -nostdin -v error -y -f lavfi -i "
                    "testsrc2=size=160x120:rate=25:duration=3 -c:v libtheora -q:v 7 "
                    "-fflags +bitexact -serial_offset ") +
                serials + " '" + link.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(link, std::ios::binary);
            out << in.rdbuf();
        }
    }
    Playback p = BuildPlayback(clip, {.clock = false});
    ASSERT_TRUE(p.videoRenderer);
    p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
    ASSERT_EQ(p.control->Stop(), S_OK);
    EXPECT_EQ(Rendered(p.videoRenderer.Get()).size(), 150u);
}

TEST_F(PlaybackTest, AChainedOggFileTheDemuxerRefusesPartWayEndsWhereReadingStopped) {
    // Two Ogg files of sound and pictures joined end to end, the second's streams not the
    // first's: FFmpeg 5.1's demuxer refuses the second link. What it read plays to its end and
    // the streams end normally; the log says where reading stopped.
    test::TempDir dir;
    const std::filesystem::path clip = dir.path() / "chained.ogv";
    {
        std::ofstream out(clip, std::ios::binary);
        for (const char* serials : {"0", "10"}) {
            const std::filesystem::path link = dir.path() / "link.ogv";
            const std::string command =
                std::string(
                    "ffmpeg -nostdin -v error -y -f lavfi -i "
                    "testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i "
                    "sine=sample_rate=44100:duration=3 -c:v libtheora -q:v 7 -c:a libvorbis "
                    "-fflags +bitexact -serial_offset ") +
                serials + " '" + link.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(link, std::ios::binary);
            out << in.rdbuf();
        }
    }
    // The libraries' lines go to the standard error while the program's log is not there.
    const std::filesystem::path logged = dir.path() / "log.txt";
    std::fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    const int logFd = open(logged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(logFd, 0);
    dup2(logFd, STDERR_FILENO);
    close(logFd);
    Playback p = BuildPlayback(clip, {.clock = false});
    ASSERT_TRUE(p.videoRenderer && p.audioRenderer);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    std::vector<long> seen;
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE, &seen));
    ASSERT_EQ(p.control->Stop(), S_OK);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EC_ERRORABORT), 0);
    EXPECT_EQ(Rendered(p.videoRenderer.Get()).size(), 75u);
    EXPECT_NEAR(static_cast<double>(RenderedLength(Rendered(p.audioRenderer.Get()))), 3.0 * UNITS,
                0.1 * UNITS);
    std::fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    close(savedErr);
    std::vector<std::string> stopped;
    std::ifstream in(logged);
    for (std::string line; std::getline(in, line);) {
        if (line.find("reading stopped") != std::string::npos) {
            stopped.push_back(line);
        }
    }
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_NE(stopped[0].find(clip.string() +
                              ": reading stopped at 3.00 s: Not yet implemented in FFmpeg, "
                              "patches welcome"),
              std::string::npos)
        << stopped[0];
}

TEST_F(PlaybackTest, SoundAndPicturesComeBackInStepAfterAGapInBoth) {
    // A recording whose sound and pictures both pause for nine seconds: after the gap they play
    // on together, each at its time.
    test::TempDir dir;
    const std::filesystem::path clip = dir.path() / "gap.ts";
    {
        std::ofstream out(clip, std::ios::binary);
        for (const char* offset : {"0", "12"}) {
            const std::filesystem::path part = dir.path() / "part.ts";
            const std::string command =
                std::string(
                    "ffmpeg -nostdin -v error -y -f lavfi -i "
                    "testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i "
                    "sine=frequency=440:sample_rate=48000:duration=3 -c:v libx264 -preset "
                    "ultrafast -g 25 -bf 2 -c:a mp2 -output_ts_offset ") +
                offset + " -f mpegts '" + part.string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf();
        }
    }
    ComPtr<TestClock> clock(new TestClock);
    Playback p = BuildPlayback(clip, {.syncSource = clock.Get()});
    ASSERT_TRUE(p.videoRenderer && p.audioRenderer);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(StepTheClock(p, clock.Get()));
    p.control->Stop();
    const std::vector<RenderedSample> frames = Rendered(p.videoRenderer.Get());
    const std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    // Every picture at its time, the second part's nine seconds after the first's; the sound of
    // both parts, the second's from its own first time on.
    ExpectEveryFrame(frames, clip);
    const std::vector<ProbedFrame> probed = ProbeFrames(clip, 'a');
    const auto firstAfterTheGap = [](const auto& samples) {
        return std::find_if(samples.begin(), samples.end(),
                            [](const auto& s) { return s.start >= 6 * UNITS; });
    };
    ASSERT_NE(firstAfterTheGap(probed), probed.end());
    ASSERT_NE(firstAfterTheGap(sound), sound.end());
    EXPECT_NEAR(static_cast<double>(firstAfterTheGap(sound)->start),
                static_cast<double>(firstAfterTheGap(probed)->start), kMs);
    EXPECT_NEAR(static_cast<double>(RenderedLength(sound)), 6.0 * UNITS, 0.1 * UNITS);
    ExpectInSync(frames, sound);
}

TEST_F(PlaybackTest, SoundStoredFurtherOnThanTheSplitterReadsAheadPlaysAtItsTime) {
    // Pictures at 20 Mb/s whose sound starts 16 s (40 MB) into the file, past what the splitter
    // reads ahead: paused, it cannot give the sound its first sample, the graph runs without it,
    // and the sound comes at its time once play gets there.
    test::TempDir dir;
    const std::filesystem::path clip = dir.path() / "late_sound.ts";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=20 "
        "-itsoffset 16 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -c:v "
        "mpeg2video -b:v 20M -minrate 20M -maxrate 20M -bufsize 4M -g 25 -c:a libopus -f mpegts "
        "'" +
        clip.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Playback p = BuildPlayback(clip, {.clock = false});
    ASSERT_TRUE(p.videoRenderer && p.audioRenderer);
    ASSERT_EQ(p.control->Pause(), S_OK);
    OAFilterState state = -1;
    ASSERT_EQ(p.control->GetState(test::kHangGuardMs, &state), VFW_S_CANT_CUE);
    EXPECT_EQ(state, State_Paused);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
    p.control->Stop();
    ExpectEveryFrame(Rendered(p.videoRenderer.Get()), clip);
    const std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    const std::vector<ProbedFrame> probed = ProbeFrames(clip, 'a');
    ASSERT_FALSE(sound.empty());
    ASSERT_FALSE(probed.empty());
    EXPECT_NEAR(static_cast<double>(sound.front().start), static_cast<double>(probed.front().start),
                kMs);
    EXPECT_NEAR(static_cast<double>(RenderedLength(sound)), 4.0 * UNITS, 0.1 * UNITS);
}

TEST_F(PlaybackTest, SeekingPausedOrRunningStartsEveryStreamAtTheTargetInSync) {
    const char* name = "mp4_h264_aac_long";
    ComPtr<TestClock> clock(new TestClock);
    Playback p = BuildPlayback(test::Media::Get(name), {.syncSource = clock.Get()});
    OAFilterState state = -1;
    ASSERT_EQ(p.control->Pause(), S_OK);
    ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
    ASSERT_EQ(state, State_Paused);

    // Paused: the renderers hold the frame at the target once the state is reached again.
    LONGLONG target = 2 * UNITS;
    ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
    LONGLONG position = 0;
    ASSERT_EQ(p.seeking->GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, target);
    p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(
        StepTheClock(p, clock.Get(), [&] { return Rendered(p.videoRenderer.Get()).size() >= 5; }));
    std::vector<RenderedSample> frames = Rendered(p.videoRenderer.Get());
    std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    // Times count from the target: the first frame is the one at 2 s, nothing before it comes.
    EXPECT_EQ(frames.front().start, 0);
    ASSERT_FALSE(sound.empty());
    EXPECT_LE(std::llabs(sound.front().start), kMs);

    // Running: the graph holds still, seeks and runs on. The record starts before the seek, since
    // the streams run on before SetPositions returns; what came before the seek is cut off after.
    p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
    target = 1 * UNITS;
    ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_TRUE(StepTheClock(p, clock.Get()));
    p.control->Stop();
    frames = SinceTheLastSeek(Rendered(p.videoRenderer.Get()));
    sound = SinceTheLastSeek(Rendered(p.audioRenderer.Get()));
    const test::MediaClip& clip = test::Media::Describe(name);
    // From the target to the end: three seconds of frames and sound.
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(sound.empty());
    EXPECT_LE(std::llabs(sound.front().start), kMs);
    EXPECT_NEAR(static_cast<double>(frames.back().stop), (clip.seconds - 1) * UNITS, UNITS);
    EXPECT_NEAR(static_cast<double>(RenderedLength(sound)), (clip.seconds - 1) * UNITS, 60.0 * kMs);
    ExpectInSync(frames, sound);
}

TEST_F(PlaybackTest, StoppedAndRunAgainPlaysTheWholeClipAgain) {
    const std::filesystem::path path = test::Media::Get("mp4_h264_aac");
    Playback p = BuildPlayback(path, {.clock = false});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
        p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
        ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
        ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
        ASSERT_EQ(p.control->Stop(), S_OK);
        ExpectEveryFrame(Rendered(p.videoRenderer.Get()), path);
        ExpectAllTheSound(Rendered(p.audioRenderer.Get()), path);
    }
}

TEST_F(PlaybackTest, SwitchingTheAudioStreamPlaysTheOtherStreamOn) {
    const test::MediaClip& clip = test::Media::Describe("mkv_h264_2audio_sub");
    // The clock stands at the start until the switch is made: the clip cannot end before it.
    ComPtr<TestClock> clock(new TestClock);
    Playback p = BuildPlayback(test::Media::Get("mkv_h264_2audio_sub"),
                               {.allAudio = true, .syncSource = clock.Get()});
    ASSERT_TRUE(p.audioSwitcher);
    ComPtr<IAMStreamSelect> select = p.audioSwitcher.As<IAMStreamSelect>();
    DWORD count = 0;
    ASSERT_EQ(select->Count(&count), S_OK);
    ASSERT_EQ(count, 2u);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    // The first stream plays: the buffers due a little ahead of the start go out.
    ASSERT_TRUE(WaitForRendered(p.audioRenderer.Get(), 2));
    // The second stream is mono: the renderer goes on with its format.
    ASSERT_EQ(select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    DWORD flags = 0;
    ASSERT_EQ(select->Info(1, nullptr, &flags, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_NE(flags, 0u);
    clock->Set(static_cast<REFERENCE_TIME>((clip.seconds + 1) * UNITS));
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
    p.control->Stop();
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(
        QueryAs<IPin>(PinsOf(p.audioRenderer.Get()).front().Get())->ConnectionMediaType(&type),
        S_OK);
    EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nChannels,
              clip.audio[1].channels);
    FreeMediaType(type);
    std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(static_cast<double>(sound.back().stop), clip.seconds * UNITS, 60.0 * kMs);
}

TEST_F(PlaybackTest, APictureOfAnotherSizeComesWithItsTypeAndASizeEvent) {
    // One stream whose pictures grow after a second.
    test::TempDir dir;
    std::filesystem::path joined = dir.path() / "grows.ts";
    {
        std::ofstream out(joined, std::ios::binary);
        for (const char* part : {"ts_h264_small", "ts_h264_large_later"}) {
            std::ifstream in(test::Media::Get(part), std::ios::binary);
            out << in.rdbuf();
        }
    }
    Playback p = BuildPlayback(joined, {.clock = false});
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    std::vector<long> seen;
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE, &seen));
    p.control->Stop();
    ComPtr<IMediaEvent> events = p.graph.As<IMediaEvent>();
    EXPECT_NE(std::find(seen.begin(), seen.end(), EC_VIDEO_SIZE_CHANGED), seen.end());
    LONG width = 0;
    LONG height = 0;
    ASSERT_EQ(p.videoRenderer.As<IVMRWindowlessControl9>()->GetNativeVideoSize(&width, &height,
                                                                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    BYTE* dib = nullptr;
    ASSERT_EQ(p.videoRenderer.As<IVMRWindowlessControl9>()->GetCurrentImage(&dib), S_OK);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    EXPECT_EQ(header->biWidth, 320);
    EXPECT_EQ(header->biHeight, 240);
    CoTaskMemFree(dib);
    // Every picture of both parts arrived.
    EXPECT_EQ(Rendered(p.videoRenderer.Get()).size(), 50u);
}

TEST_F(PlaybackTest, AProgramThatStartsLateIsLeftOutWhileTheFirstPlaysOn) {
    // The demuxing thread meets the second program's stream after the pins were made (FFmpeg then
    // moves its stream list) while the pins' threads deliver.
    test::TempDir dir;
    std::filesystem::path joined = dir.path() / "late_program.ts";
    {
        std::ofstream out(joined, std::ios::binary);
        for (const char* part : {"ts_first_program", "ts_second_program_later"}) {
            std::ifstream in(test::Media::Get(part), std::ios::binary);
            out << in.rdbuf();
        }
    }
    Playback p = BuildPlayback(joined, {.clock = false});
    ASSERT_EQ(PinsOf(p.source.Get()).size(), 2u)
        << "the second program is found only while playing";
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(WaitForEvent(p.graph.Get(), EC_COMPLETE));
    p.control->Stop();
    // The first program plays on through both parts.
    const test::MediaClip& first = test::Media::Describe("ts_first_program");
    const double seconds = first.seconds + test::Media::Describe("ts_second_program_later").seconds;
    const std::size_t frames = Rendered(p.videoRenderer.Get()).size();
    EXPECT_GE(frames, static_cast<std::size_t>(seconds * first.video.rate_num) - 2);
    EXPECT_NEAR(static_cast<double>(RenderedLength(Rendered(p.audioRenderer.Get()))) / UNITS,
                seconds, 0.1);
}

TEST_F(PlaybackTest, StoppingWhileStreamsAreBlockedNeverHangs) {
    Playback p = BuildPlayback(test::Media::Get("mp4_h264_aac_long"));
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable finished;
    // Should a stop hang, the test fails here instead of hanging the whole run.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(120), [&] { return done.load(); })) {
            ADD_FAILURE() << "a state change hung";
            std::abort();
        }
    });
    for (int round = 0; round < 5; ++round) {
        OAFilterState state = -1;
        // Paused, the renderers hold their first sample: the decoders wait in Receive and for
        // buffers, the splitter's threads behind them.
        ASSERT_EQ(p.control->Pause(), S_OK);
        ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
        LONGLONG target = round * UNITS / 2;
        ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning),
                  S_OK);
        ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
        ASSERT_EQ(p.control->Pause(), S_OK);
        ASSERT_EQ(p.control->Stop(), S_OK);
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
}

TEST_F(PlaybackTest, VideoAndSoundStayWithin40MsOfEachOtherOverThirtySeconds) {
    const test::MediaClip& clip = test::Media::Describe("mp4_h264_aac_30s");
    const std::filesystem::path path = test::Media::Get("mp4_h264_aac_30s");
    ComPtr<TestClock> clock(new TestClock);
    Playback p = BuildPlayback(path, {.syncSource = clock.Get()});
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    ASSERT_TRUE(StepTheClock(p, clock.Get()));
    p.control->Stop();
    std::vector<RenderedSample> frames = Rendered(p.videoRenderer.Get());
    std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    // The whole length was played, and on this clock no frame is late enough to be dropped.
    ExpectEveryFrame(frames, path);
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(static_cast<double>(frames.back().stop), clip.seconds * UNITS, UNITS);
    EXPECT_NEAR(static_cast<double>(RenderedLength(sound)), clip.seconds * UNITS, 60.0 * kMs);
    REFERENCE_TIME worst = 0;
    ExpectInSync(frames, sound, &worst);
    RecordProperty("worst_av_offset_us", static_cast<int>(worst / 10));
    std::printf("A/V sync over %.0f s: worst offset %.1f ms, %zu frames shown\n", clip.seconds,
                worst / 1e4, frames.size());
}

}  // namespace
