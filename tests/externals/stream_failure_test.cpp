// Streams that cannot be played: refused when they connect (what else the file holds still
// plays), or ended with EC_ERRORABORT when they fail while streaming; either way the log names
// the file and the stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/decode_refusals.h"
#include "app/read_retries.h"
#include "app/text_convert.h"
#include "engine/ff_log_route.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "tests/engine/ff_refused_pictures.h"
#include "tests/engine/ff_test_input.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/externals/playback_graph.h"
#include "tests/support/file_bytes.h"
#include "tests/support/graph_run.h"
#include "tests/support/log_lines.h"
#include "tests/support/packet_edit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

namespace {

// The lines logged that hold every one of the texts.
std::vector<std::string> LinesWith(const std::vector<std::string>& texts) {
    std::lock_guard lock(test::g_logLinesMutex);
    std::vector<std::string> found;
    for (const std::string& line : test::g_logLines) {
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const std::string& t) { return line.find(t) != line.npos; })) {
            found.push_back(line);
        }
    }
    return found;
}

class StreamFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }
    void SetUp() override {
        UseBuiltFilterLibraries();
        ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    }
    void TearDown() override {
        RouteFfmpegLog(nullptr);
        std::lock_guard lock(test::g_logLinesMutex);
        test::g_logLines.clear();
    }

    // Plays the file without a clock until its graph completes; the pictures rendered.
    static std::size_t PicturesPlayedToTheEnd(const std::filesystem::path& file) {
        Playback p = BuildPlayback(file, {.clock = false});
        if (!p.videoRenderer) {
            ADD_FAILURE() << "no video renderer for " << file;
            return 0;
        }
        EXPECT_PRED1(test::RunGoesAhead, p.control->Run());
        long code = 0;
        EXPECT_EQ(p.graph.As<IMediaEventEx>()->WaitForCompletion(120000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        p.control->Stop();
        return Rendered(p.videoRenderer.Get()).size();
    }

    // A graph holding the source of the file, its pins by major type.
    struct Loaded {
        ComPtr<IFilterGraph2> graph;
        ComPtr<IBaseFilter> source;
        ComPtr<IPin> video;
        ComPtr<IPin> audio;
    };
    static Loaded Load(const std::filesystem::path& file) {
        Loaded l;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                                   l.graph.OutVoid()),
                  S_OK);
        EXPECT_EQ(l.graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_LAVSplitterSource, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   l.source.OutVoid()),
                  S_OK);
        EXPECT_EQ(
            l.source.As<IFileSourceFilter>()->Load(Utf8ToWide(file.string()).c_str(), nullptr),
            S_OK);
        EXPECT_EQ(l.graph->AddFilter(l.source.Get(), L"Source"), S_OK);
        for (const ComPtr<IPin>& pin : PinsOf(l.source.Get())) {
            const GUID major = FirstType(pin.Get()).majortype;
            if (major == MEDIATYPE_Video && !l.video) {
                l.video = pin;
            } else if (major == MEDIATYPE_Audio && !l.audio) {
                l.audio = pin;
            }
        }
        return l;
    }

    // Connects the pin to a new decoder of the kind; the decoder's output when it connected.
    static HRESULT Decode(const Loaded& l, IPin* pin, bool video, ComPtr<IPin>* decoded = nullptr) {
        ComPtr<IBaseFilter> decoder;
        EXPECT_EQ(CoCreateInstance(video ? CLSID_LAVVideo : CLSID_LAVAudio, nullptr, CLSCTX_ALL,
                                   IID_IBaseFilter, decoder.OutVoid()),
                  S_OK);
        EXPECT_EQ(l.graph->AddFilter(decoder.Get(), video ? L"Video Decoder" : L"Audio Decoder"),
                  S_OK);
        HRESULT hr = l.graph->ConnectDirect(pin, GetInputPin(decoder.Get()).Get(), nullptr);
        if (decoded) {
            *decoded = GetOutputPin(decoder.Get());
        }
        return hr;
    }

    // Renders the decoder's output with the windowless video renderer, recording.
    static ComPtr<IBaseFilter> RenderVideo(const Loaded& l, IPin* decoded) {
        ComPtr<IBaseFilter> renderer;
        EXPECT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   renderer.OutVoid()),
                  S_OK);
        EXPECT_EQ(l.graph->AddFilter(renderer.Get(), L"Video Renderer"), S_OK);
        EXPECT_EQ(l.graph->ConnectDirect(decoded, GetInputPin(renderer.Get()).Get(), nullptr),
                  S_OK);
        renderer.As<IRenderedSamples>()->Record(TRUE);
        return renderer;
    }

    test::TempDir dir;
};

TEST_F(StreamFailureTest, FfmpegMessagesOfTheSplitterNameTheFile) {
    // An MP4 file cut before its index: the demuxer reports errors, on a thread that names nothing.
    const std::string bytes = test::ReadFileBytes(test::Media::Get("mp4_h264_aac"));
    const std::filesystem::path cut = dir.Write("cut clip.mp4", bytes.substr(0, bytes.size() / 2));
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CoCreateInstance(CLSID_LAVSplitterSource, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                               source.OutVoid()),
              S_OK);
    EXPECT_EQ(source.As<IFileSourceFilter>()->Load(Utf8ToWide(cut.string()).c_str(), nullptr),
              VFW_E_CANNOT_LOAD_SOURCE_FILTER);
    std::lock_guard lock(test::g_logLinesMutex);
    ASSERT_GE(test::g_logLines.size(), 2u);
    for (const std::string& line : test::g_logLines) {
        EXPECT_EQ(line.rfind(cut.string() + ": ", 0), 0u) << line;
        EXPECT_EQ(line.find(": " + cut.string()), std::string::npos) << line;
    }
}

TEST_F(StreamFailureTest, DecodingErrorsOfADamagedFileNameTheDecoderAndTheFile) {
    // The payload of the middle third of a transport stream's packets overwritten, headers kept:
    // FFmpeg's decoder reports the damaged pictures from its own threads, which name nothing.
    std::string bytes = test::ReadFileBytes(test::Media::Get("ts_h264_small"));
    constexpr std::size_t kPacket = 188;
    const std::size_t packets = bytes.size() / kPacket;
    for (std::size_t packet = packets / 3; packet < 2 * packets / 3; ++packet) {
        for (std::size_t i = 60; i < kPacket; ++i) {
            char& byte = bytes[packet * kPacket + i];
            byte = static_cast<char>(static_cast<unsigned char>(byte) * 7 + 13);
        }
    }
    const std::filesystem::path file = dir.Write("damaged clip.ts", bytes);
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));

    Loaded l = Load(file);
    ASSERT_TRUE(l.video);
    ComPtr<IPin> decoded;
    ASSERT_EQ(Decode(l, l.video.Get(), true, &decoded), S_OK);
    ComPtr<IBaseFilter> renderer = RenderVideo(l, decoded.Get());
    ComPtr<IMediaControl> control = l.graph.As<IMediaControl>();
    ASSERT_PRED1(test::RunGoesAhead, control->Run());
    EXPECT_TRUE(WaitForEvent(l.graph.Get(), EC_COMPLETE));
    control->Stop();
    EXPECT_FALSE(LinesWith({"[decoder] " + file.string() + ": ", "error while decoding"}).empty());
    for (const std::string& line : LinesWith({"[decoder] "})) {
        EXPECT_EQ(line.rfind("[decoder] " + file.string() + ": ", 0), 0u) << line;
    }
}

TEST_F(StreamFailureTest, AHeaderClaimingAHugePictureIsRefusedBeforeAnythingIsAllocated) {
    // 1 KB whose header claims 16384x8000 raw pictures: four buffers of 500 MiB each if believed.
    std::string bytes = "YUV4MPEG2 W16384 H8000 F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    bytes.resize(1024, '\x10');
    const std::filesystem::path file = dir.Write("huge.y4m", bytes);
    Loaded l = Load(file);
    ASSERT_TRUE(l.video);
    EXPECT_EQ(Decode(l, l.video.Get(), true), VFW_E_UNSUPPORTED_STREAM);
    EXPECT_EQ(LinesWith({file.string() + ": ", "16384x8000", "larger than"}).size(), 1u);
}

TEST_F(StreamFailureTest, AnAudioStreamThatCannotBeDecodedLeavesTheVideoPlaying) {
    test::MediaClip recipe = test::Media::Describe("ogv_theora_vorbis");
    recipe.name = "mkv_theora_vorbis";
    recipe.extension = "mkv";
    recipe.muxer = "matroska";
    std::string bytes = test::ReadFileBytes(test::Media::Make(recipe));
    // The vorbis set-up header (codebooks and modes) in the track's private data, overwritten.
    const std::size_t setup = bytes.find("\x05vorbis");
    ASSERT_NE(setup, std::string::npos);
    std::fill_n(bytes.begin() + static_cast<long>(setup) + 7, 64, '\xff');
    const std::filesystem::path file = dir.Write("broken sound.mkv", bytes);

    Loaded l = Load(file);
    ASSERT_TRUE(l.video);
    ASSERT_TRUE(l.audio);
    EXPECT_EQ(Decode(l, l.audio.Get(), false), VFW_E_UNSUPPORTED_STREAM);
    EXPECT_EQ(LinesWith({file.string() + ": ", "Audio", "vorbis", "cannot be played"}).size(), 1u);
    ComPtr<IPin> decoded;
    ASSERT_EQ(Decode(l, l.video.Get(), true, &decoded), S_OK);
    ComPtr<IBaseFilter> renderer = RenderVideo(l, decoded.Get());
    ComPtr<IMediaControl> control = l.graph.As<IMediaControl>();
    ASSERT_PRED1(test::RunGoesAhead, control->Run());
    EXPECT_TRUE(WaitForEvent(l.graph.Get(), EC_COMPLETE));
    control->Stop();
    EXPECT_EQ(Rendered(renderer.Get()).size(), 24u);
}

TEST_F(StreamFailureTest, APictureGrowingPastTheLimitEndsTheStreamWithAnError) {
    // Small pictures, then one larger than the preview takes, in one stream.
    test::MediaClip large = test::Media::Describe("ts_h264_large_later");
    large.name = "ts_h264_too_large_later";
    large.video.width = 7696;
    large.video.height = 4320;
    large.video.encoder_args.insert(large.video.encoder_args.end(), {"-frames:v", "1"});
    const std::filesystem::path file = dir.path() / "grows too large.ts";
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::filesystem::path& part :
             {test::Media::Get("ts_h264_small"), test::Media::Make(large)}) {
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf();
        }
    }
    Loaded l = Load(file);
    ASSERT_TRUE(l.video);
    ComPtr<IPin> decoded;
    ASSERT_EQ(Decode(l, l.video.Get(), true, &decoded), S_OK);
    ComPtr<IBaseFilter> renderer = RenderVideo(l, decoded.Get());
    ComPtr<IMediaControl> control = l.graph.As<IMediaControl>();
    ASSERT_PRED1(test::RunGoesAhead, control->Run());
    std::vector<long> seen;
    EXPECT_TRUE(WaitForEvent(l.graph.Get(), EC_ERRORABORT, &seen));
    control->Stop();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EC_COMPLETE), 0);
    EXPECT_EQ(Rendered(renderer.Get()).size(), 25u);
    EXPECT_EQ(LinesWith({file.string() + ": ", "Video", "7696x4320", "larger than"}).size(), 1u);
}

TEST_F(StreamFailureTest, ALongZeroedStretchOfATransportStreamIsPassedOverAndPlaysOn) {
    // A damaged broadcast recording: 8 MB of zeros between two of its packets. The demuxer crosses
    // them asking to be tried again once per 64 KiB, more often than a reader left in place is.
    const std::filesystem::path clean = test::Media::Get("ts_mpeg2_mp2");
    const std::string bytes = test::ReadFileBytes(clean);
    constexpr std::size_t kPacket = 188;
    const std::size_t middle = bytes.size() / kPacket / 2 * kPacket;
    const std::filesystem::path file = dir.Write(
        "zeroed stretch.ts",
        bytes.substr(0, middle) + std::string(8 << 20, '\0') + bytes.substr(middle));
    ASSERT_GT(test::TryAgainAnswers(file), ReadRetries::kMostInPlace);

    EXPECT_EQ(PicturesPlayedToTheEnd(file), ProbeFrames(clean, 'v').size());
}

TEST_F(StreamFailureTest, APictureRefusedWithAnotherErrorThanInvalidDataIsDroppedAndPlaysOn) {
    const test::RefusedPictures clip = test::MakeRefusedPictures(dir);
    ASSERT_FALSE(clip.file.empty());
    // The clip holds what this test is about: exactly one picture that the decoder refuses with
    // an error other than invalid data.
    ASSERT_EQ(clip.refused, 1);
    ASSERT_EQ(clip.otherAnswers, 1);

    EXPECT_EQ(PicturesPlayedToTheEnd(clip.file), static_cast<std::size_t>(clip.pictures - 1));
}

TEST_F(StreamFailureTest, AStreamWhosePicturesAreAllRefusedEndsWithAnErrorNamingTheFile) {
    const test::RefusedPictures clip = test::MakeRefusedPictures(dir, /*everyPicture=*/true);
    ASSERT_FALSE(clip.file.empty());
    ASSERT_EQ(clip.otherAnswers, clip.pictures);

    Playback p = BuildPlayback(clip.file, {.clock = false});
    ASSERT_TRUE(p.videoRenderer);
    // No picture comes to cue the renderer: the run may wait for the stream's end.
    ASSERT_TRUE(SUCCEEDED(p.control->Run()));
    std::vector<long> seen;
    EXPECT_TRUE(WaitForEvent(p.graph.Get(), EC_ERRORABORT, &seen));
    p.control->Stop();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EC_COMPLETE), 0);
    EXPECT_TRUE(Rendered(p.videoRenderer.Get()).empty());
    EXPECT_EQ(LinesWith({clip.file.string() + ": ", "Video",
                         "the source's data could not be decoded: Operation not permitted"})
                  .size(),
              1u);
}

TEST_F(StreamFailureTest, ALongDamagedStretchOfTheSoundLeavesAGapAndPlaysToTheEnd) {
    // The sound zeroed from 5 to 12 s: more packets refused in a row than a stream that never
    // decoded is given.
    const std::filesystem::path file = dir.path() / "sound damaged.mkv";
    int zeroed = 0;
    ASSERT_TRUE(
        test::EditPackets(test::Media::Get("mkv_h264_aac_20s"), file, [&](test::PacketToEdit& p) {
            if (p.audio && p.seconds >= 5 && p.seconds < 12) {
                p.Zero();
                ++zeroed;
            }
        }));
    ASSERT_GT(zeroed, DecodeRefusals::kMostInARow);

    Playback p = BuildPlayback(file, {.clock = false});
    ASSERT_TRUE(p.videoRenderer);
    ASSERT_TRUE(p.audioRenderer);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    long code = 0;
    EXPECT_EQ(p.graph.As<IMediaEventEx>()->WaitForCompletion(120000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    p.control->Stop();
    EXPECT_EQ(Rendered(p.videoRenderer.Get()).size(), ProbeFrames(file, 'v').size());
    // The sound before and after the stretch: 13 of the 20 s, the last of it at the end.
    const std::vector<RenderedSample> sound = Rendered(p.audioRenderer.Get());
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(static_cast<double>(RenderedLength(sound)) / UNITS, 13, 0.2);
    EXPECT_NEAR(static_cast<double>(sound.back().stop) / UNITS, 20, 0.2);
    EXPECT_TRUE(LinesWith({"could not be decoded"}).empty());
}

TEST_F(StreamFailureTest, PausedAndSoughtIntoADamagedTailTheGraphSettlesAndPlaysToTheEnd) {
    // The sound zeroed from 17 s to the end: after a seek to 18 s its decoder gets no packet it
    // can decode, but the stream decoded before the seek.
    const std::filesystem::path file = dir.path() / "sound tail damaged.mkv";
    ASSERT_TRUE(
        test::EditPackets(test::Media::Get("mkv_h264_aac_20s"), file, [](test::PacketToEdit& p) {
            if (p.audio && p.seconds >= 17) p.Zero();
        }));
    Playback p = BuildPlayback(file, {.clock = false});
    ASSERT_TRUE(p.videoRenderer);
    ASSERT_TRUE(p.audioRenderer);
    OAFilterState state = -1;
    // The timeouts only guard against a state that never settles.
    ASSERT_EQ(p.control->Pause(), S_OK);
    ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
    LONGLONG target = 18 * UNITS;
    ASSERT_EQ(p.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    // Settled: the sound's renderer got its end, as no sample comes before it.
    ASSERT_EQ(p.control->GetState(60000, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    ASSERT_PRED1(test::RunGoesAhead, p.control->Run());
    long code = 0;
    EXPECT_EQ(p.graph.As<IMediaEventEx>()->WaitForCompletion(120000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    p.control->Stop();
    // The last two seconds of pictures, counted from the seek's target.
    const std::vector<RenderedSample> frames = Rendered(p.videoRenderer.Get());
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(static_cast<double>(frames.back().stop) / UNITS, 2, 0.1);
    EXPECT_TRUE(LinesWith({"could not be decoded"}).empty());
}

// A tiny h264 stream with bytes changed at random (a fixed seed each, so every run damages it
// alike): frame-threaded decoding plays what it can and the stream ends, completed or failed with
// an error, never with a crash or a hang.
TEST_F(StreamFailureTest, DamagedTinyH264StreamsEndCompletedOrFailed) {
    test::MediaClip recipe = test::Media::Describe("ts_h264_small");
    recipe.name = "h264_2x2";
    recipe.extension = "h264";
    recipe.muxer = "h264";
    recipe.video.width = 2;
    recipe.video.height = 2;
    const std::string clean = test::ReadFileBytes(test::Media::Make(recipe));
    ASSERT_GT(clean.size(), 200u);
    int played = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::string bytes = clean;
        std::mt19937 random(seed);
        for (int i = 0; i < 12; ++i) {
            bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
        }
        const std::filesystem::path file = dir.Write("damaged " + std::to_string(seed) + ".h264",
                                                     bytes);
        Loaded l;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                                   l.graph.OutVoid()),
                  S_OK);
        ASSERT_EQ(l.graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_LAVSplitterSource, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   l.source.OutVoid()),
                  S_OK);
        if (l.source.As<IFileSourceFilter>()->Load(Utf8ToWide(file.string()).c_str(), nullptr) !=
            S_OK) {
            continue;  // not even a stream any more
        }
        ASSERT_EQ(l.graph->AddFilter(l.source.Get(), L"Source"), S_OK);
        ComPtr<IPin> decoded;
        const std::vector<ComPtr<IPin>> pins = PinsOf(l.source.Get());
        if (pins.empty() || Decode(l, pins[0].Get(), true, &decoded) != S_OK) {
            continue;  // refused before streaming
        }
        ComPtr<IBaseFilter> renderer = RenderVideo(l, decoded.Get());
        ComPtr<IMediaControl> control = l.graph.As<IMediaControl>();
        ASSERT_PRED1(test::RunGoesAhead, control->Run()) << "seed " << seed;
        long code = 0;
        EXPECT_EQ(l.graph.As<IMediaEventEx>()->WaitForCompletion(120000, &code), S_OK)
            << "seed " << seed;
        EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT)
            << "seed " << seed << ": " << code;
        control->Stop();
        ++played;
    }
    EXPECT_GT(played, 0);
}

}  // namespace
