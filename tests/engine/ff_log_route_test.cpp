#include "engine/ff_log_route.h"

#include "engine/ff_api.h"
#include "engine/ff_info.h"
#include "engine/ff_log_repeats.h"
#include "engine/io_context_local_file.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_refused_pictures.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_lines.h"
#include "tests/support/packet_edit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

void Throw(int, const std::string&) { throw std::runtime_error("receiver failed"); }

std::mutex g_threadLinesMutex;
std::vector<std::pair<std::thread::id, std::string>>
    g_threadLines;  // guarded by g_threadLinesMutex

// Keeps each line with the thread it came from.
void CollectThreadLine(int, const std::string& line) {
    std::lock_guard lock(g_threadLinesMutex);
    g_threadLines.emplace_back(std::this_thread::get_id(), line);
}

std::vector<std::pair<std::thread::id, std::string>> ThreadLines() {
    std::lock_guard lock(g_threadLinesMutex);
    return g_threadLines;
}

// A message as FFmpeg hands it to the program's callback.
void FfmpegMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FfmpegFilterLogRoute()->ffmpegLog(nullptr, 16, format, args);
    va_end(args);
}

// The same at another level.
void FfmpegMessageAt(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FfmpegFilterLogRoute()->ffmpegLog(nullptr, level, format, args);
    va_end(args);
}

class FfLogRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }
    void TearDown() override {
        RouteFfmpegLog(nullptr);
        test::g_logLines.clear();
    }

    // An MP4 file cut before its index: FFmpeg's demuxer reports an error while probing it.
    std::filesystem::path CutClip() {
        const std::string bytes = test::ReadFileBytes(test::Media::Get("mp4_h264_aac"));
        return dir.Write("cut clip.mp4", bytes.substr(0, bytes.size() / 2));
    }

    test::TempDir dir;
};

TEST_F(FfLogRouteTest, ProbeMessagesNameTheFileTheyAreAbout) {
    const std::filesystem::path cut = CutClip();
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    FfInfo info;
    EXPECT_FALSE(info.Open(WideFromPath(cut)));
    ASSERT_FALSE(test::g_logLines.empty());
    for (const std::string& line : test::g_logLines)
        EXPECT_EQ(line.rfind(cut.string() + ": ", 0), 0u) << line;

    // Read through a caller's own I/O context, the caller names the file, or nobody does.
    auto readCut = [&] {
        test::g_logLines.clear();
        HRESULT result = 0;
        IoContextLocalFile input(WideFromPath(cut), &result);
        EXPECT_FALSE(info.Read(input.GetIoContext()));
        EXPECT_FALSE(test::g_logLines.empty());
        return test::g_logLines;
    };
    for (const std::string& line : readCut())
        EXPECT_EQ(line.find(".mp4: "), std::string::npos) << line;
    {
        FfLogSubject outer("outer.mp4");
        { FfLogSubject inner("inner.mp4"); }
        for (const std::string& line : readCut())
            EXPECT_EQ(line.rfind("outer.mp4: ", 0), 0u) << line;
    }
}

// FFmpeg's messages and the filter libraries' lines reach the receiver without a line end, so the
// log shows each on one line.
TEST_F(FfLogRouteTest, LinesArriveWithoutTheirLineEnd) {
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));
    FfmpegMessage("%s: moov atom not found\n", "clip.mp4");
    FfmpegMessage("Invalid data found\r\n");
    FfmpegMessage("no line end");
    FfmpegFilterLogRoute()->write("decoder", "clip.mp4", "damaged picture\n");
    FfmpegFilterLogRoute()->write("splitter", "", "no stream");
    EXPECT_EQ(test::g_logLines, (std::vector<std::string>{
                                    "[] clip.mp4: moov atom not found",
                                    "[] Invalid data found",
                                    "[] no line end",
                                    "[decoder] clip.mp4: damaged picture",
                                    "[splitter] no stream",
                                }));

    // A real probe's messages, most of which FFmpeg ends with a line end.
    test::g_logLines.clear();
    FfInfo info;
    EXPECT_FALSE(info.Open(WideFromPath(CutClip())));
    ASSERT_FALSE(test::g_logLines.empty());
    for (const std::string& line : test::g_logLines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST_F(FfLogRouteTest, AReceiverThatThrowsDoesNotReachFfmpeg) {
    const std::filesystem::path cut = CutClip();
    ASSERT_TRUE(RouteFfmpegLog(&Throw));
    FfInfo info;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(EXPECT_FALSE(info.Open(WideFromPath(cut))));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("receiver failed"), std::string::npos);
}

// FFmpeg gives one line per 64 KiB it skips of a damaged stretch: thousands for a large file.
// Each file's repeats are written once, with their count when its next different line comes.
TEST_F(FfLogRouteTest, RepeatsOfALineAboutAFileAreWrittenOnceWithTheirCount) {
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));
    const FilterLogRoute* route = FfmpegFilterLogRoute();
    const char* resync = "max resync size reached, could not find sync byte\n";
    for (int i = 0; i < 127; ++i) {
        route->write("", "a.ts", resync);
        // Another file's lines between them are kept apart, as is another component's.
        if (i % 50 == 0) route->write("", "b.ts", resync);
        if (i % 60 == 0) route->write("decoder", "a.ts", resync);
    }
    // A line that names no file has no end at which a count would be written.
    route->write("", "", "no file");
    route->write("", "", "no file");
    EXPECT_EQ(test::g_logLines,
              (std::vector<std::string>{
                  "[] a.ts: max resync size reached, could not find sync byte",
                  "[] b.ts: max resync size reached, could not find sync byte",
                  "[decoder] a.ts: max resync size reached, could not find sync byte",
                  "[] no file",
                  "[] no file",
              }));

    test::g_logLines.clear();
    route->write("", "a.ts", "end of file");
    FlushFfmpegLogRepeats("b.ts");
    FlushFfmpegLogRepeats("a.ts");
    FlushFfmpegLogRepeats("a.ts");
    EXPECT_EQ(
        test::g_logLines,
        (std::vector<std::string>{
            "[] a.ts: max resync size reached, could not find sync byte (repeated 126 more times)",
            "[] a.ts: end of file",
            "[] b.ts: max resync size reached, could not find sync byte (repeated 2 more times)",
            "[decoder] a.ts: max resync size reached, could not find sync byte (repeated 2 more "
            "times)",
        }));

    // After its end the file starts afresh.
    test::g_logLines.clear();
    route->write("", "a.ts", resync);
    EXPECT_EQ(
        test::g_logLines,
        (std::vector<std::string>{"[] a.ts: max resync size reached, could not find sync byte"}));
}

// The engine's own line about a source, one for each packet its decoder refuses, folds its repeats
// as FFmpeg's lines do.
TEST_F(FfLogRouteTest, TheEnginesOwnRepeatedLinesAboutASourceAreWrittenOnceWithTheirCount) {
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    AVFormatContext* format = g_ffFormat.avformat_alloc_context();
    ASSERT_NE(format, nullptr);
    format->url = g_ffUtil.av_strdup("file:damaged.avi");
    const std::string dropped = "a damaged packet of stream 0 was dropped: Operation not permitted";
    for (int i = 0; i < 40; ++i) FfLogFileError(format, dropped);
    FlushFfmpegLogRepeats("damaged.avi");
    g_ffFormat.avformat_free_context(format);
    EXPECT_EQ(test::g_logLines, (std::vector<std::string>{
                                    "damaged.avi: " + dropped,
                                    "damaged.avi: " + dropped + " (repeated 39 more times)",
                                }));
}

// Besides the encoding queue's flush at the end of a track, a probe's end and a filter library's
// forgetting of its context end the work on a file, and so does a change of the receiver.
TEST_F(FfLogRouteTest, EveryEndOfTheWorkOnAFileWritesItsCount) {
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));
    {
        FfLogSubject probe("probe.ts");
        for (int i = 0; i < 3; ++i) FfmpegMessage("bad packet\n");
        {
            // The same file named again inside goes on with the same count.
            FfLogSubject again("probe.ts");
            FfmpegMessage("bad packet\n");
        }
        EXPECT_EQ(test::g_logLines, std::vector<std::string>{"[] probe.ts: bad packet"});
    }
    EXPECT_EQ(test::g_logLines,
              (std::vector<std::string>{"[] probe.ts: bad packet",
                                        "[] probe.ts: bad packet (repeated 3 more times)"}));

    test::g_logLines.clear();
    const FilterLogRoute* route = FfmpegFilterLogRoute();
    int splitter = 0;
    route->name(&splitter, "splitter", "clip.ts");
    for (int i = 0; i < 2; ++i) route->write("splitter", "clip.ts", "no sync");
    route->forget(&splitter);
    for (int i = 0; i < 2; ++i) route->write("", "kept.ts", "damaged");
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));
    EXPECT_EQ(test::g_logLines, (std::vector<std::string>{
                                    "[splitter] clip.ts: no sync",
                                    "[splitter] clip.ts: no sync (repeated 1 more time)",
                                    "[] kept.ts: damaged",
                                    "[] kept.ts: damaged (repeated 1 more time)",
                                }));
}

// FFmpeg logs from its codec threads too, at once: no repeat is lost and the files stay apart.
TEST_F(FfLogRouteTest, RepeatsFromManyThreadsAreAllCounted) {
    ASSERT_TRUE(RouteFfmpegLog(&test::CollectLogLine));
    constexpr int kThreads = 8, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                FfmpegFilterLogRoute()->write("", t % 2 ? "odd.ts" : "even.ts", "damaged");
        });
    for (std::thread& thread : threads) thread.join();
    FlushFfmpegLogRepeats("odd.ts");
    FlushFfmpegLogRepeats("even.ts");
    const std::string repeats = std::to_string(kThreads / 2 * kLines - 1);
    std::vector<std::string> lines = test::g_logLines;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "even.ts: damaged",
                         "even.ts: damaged (repeated " + repeats + " more times)",
                         "odd.ts: damaged",
                         "odd.ts: damaged (repeated " + repeats + " more times)",
                     }));
}

// Past a bound, the different lines about one file are counted in one line at the end of the work
// on it, so that a damaged file's decoder lines never fill the log; repeats still fold.
TEST_F(FfLogRouteTest, LinesAboutAFilePastTheBoundAreCountedInOneLine) {
    ASSERT_TRUE(RouteFfmpegLogByComponent(&test::CollectNamedLogLine));
    const FilterLogRoute* route = FfmpegFilterLogRoute();
    constexpr int kLines = 500;
    constexpr int kBound = static_cast<int>(LogRepeats::kMostLines);
    auto mb = [](int i) { return "error while decoding MB " + std::to_string(i); };
    std::vector<std::string> expected;
    for (int i = 0; i < kLines; ++i) {
        route->write("", "a.mkv", mb(i).c_str());
        if (i < kBound) expected.push_back("[] a.mkv: " + mb(i));
        // Another file, and another component about the same file, have bounds of their own.
        if (i == kBound) {
            route->write("", "b.mkv", "damaged");
            route->write("decoder", "a.mkv", "preview line");
            expected.push_back("[] b.mkv: damaged");
            expected.push_back("[decoder] a.mkv: preview line");
        }
    }
    // The last line written still folds its repeats.
    for (int i = 0; i < 5; ++i) route->write("", "a.mkv", mb(kBound - 1).c_str());
    EXPECT_EQ(test::g_logLines, expected);

    test::g_logLines.clear();
    FlushFfmpegLogRepeats("a.mkv");
    EXPECT_EQ(test::g_logLines,
              (std::vector<std::string>{
                  "[] a.mkv: " + mb(kBound - 1) + " (repeated 5 more times)",
                  "[] a.mkv: " + std::to_string(kLines - kBound) + " more messages left out",
              }));

    // The work ended: the file starts afresh.
    test::g_logLines.clear();
    route->write("", "a.mkv", "new work");
    EXPECT_EQ(test::g_logLines, std::vector<std::string>{"[] a.mkv: new work"});
}

std::vector<std::pair<int, std::string>> g_leveledLines;  // guarded by test::g_logLinesMutex

void CollectLeveledLine(int level, const std::string& line) {
    std::lock_guard lock(test::g_logLinesMutex);
    g_leveledLines.emplace_back(level, line);
}

// Once FFmpeg's own lines about a damaged file filled its bound, the engine's line about a stream's
// first damaged packet and its first sound frame that could not be converted is still written, as
// the end's tallies alone would not say when the damage came; the lines of later damaged stretches
// keep to the bound. The count of the lines left out is an ordinary line, not a fatal one, whatever
// the lines it counts were.
TEST_F(FfLogRouteTest, AStreamsFirstRefusalPassesTheBoundAndTheCountOfTheRestIsAnOrdinaryLine) {
    ASSERT_TRUE(RouteFfmpegLog(&CollectLeveledLine));
    g_leveledLines.clear();
    AVFormatContext* format = g_ffFormat.avformat_alloc_context();
    ASSERT_NE(format, nullptr);
    format->url = g_ffUtil.av_strdup("file:damaged.ts");
    constexpr int kFatal = 8;  // AV_LOG_FATAL, as some of FFmpeg's decoders give a damaged packet
    constexpr int kFfmpegLines = 25;
    const int bound = static_cast<int>(LogRepeats::kMostLines);
    {
        FfLogSubject decoding("damaged.ts", /*endsWork=*/false);
        for (int i = 0; i < kFfmpegLines; ++i) FfmpegMessageAt(kFatal, "damaged slice %d\n", i);
    }
    const std::string packet = "a damaged packet of stream 0 was dropped: Invalid data";
    const std::string sound =
        "a sound frame of stream 1 that could not be converted was dropped: Invalid argument";
    FfLogFileError(format, packet, FfLogBound::kPassed);
    FfLogFileError(format, "a damaged packet of stream 0 was dropped: Operation not permitted");
    FfLogFileError(format, sound, FfLogBound::kPassed);
    FlushFfmpegLogRepeats("damaged.ts");
    g_ffFormat.avformat_free_context(format);

    std::vector<std::pair<int, std::string>> expected;
    for (int i = 0; i < bound; ++i)
        expected.emplace_back(kFatal, "damaged.ts: damaged slice " + std::to_string(i));
    expected.emplace_back(kFfLogError, "damaged.ts: " + packet);
    expected.emplace_back(kFfLogError, "damaged.ts: " + sound);
    expected.emplace_back(kFfLogInfo, "damaged.ts: " + std::to_string(kFfmpegLines - bound + 1) +
                                          " more messages left out");
    EXPECT_EQ(g_leveledLines, expected);
}

// A decoder named for a file: its messages name the file, also those from its frame threads, which
// log with copies of its context; forgetting it after it is freed ends the work on the file.
TEST_F(FfLogRouteTest, ANamedDecodersMessagesNameItsFileAlsoFromItsOwnThreads) {
    const std::filesystem::path damaged = dir.path() / "damaged.mkv";
    std::string error;
    ASSERT_TRUE(test::EditPackets(
        test::Media::Get("mp4_h264_aac"), damaged,
        [](test::PacketToEdit& p) {
            if (p.video && p.number >= 5) p.Randomise();
        },
        {}, &error))
        << error;
    const std::vector<std::string> pictures = test::refused_pictures::Packets(damaged);
    ASSERT_FALSE(pictures.empty());
    ASSERT_TRUE(RouteFfmpegLog(&CollectThreadLine));

    const AVCodec* codec = g_ffCodec.avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* decoder = g_ffCodec.avcodec_alloc_context3(codec);
    ASSERT_NE(decoder, nullptr);
    decoder->thread_count = 4;
    decoder->thread_type = FF_THREAD_FRAME;
    FfLogNameCodec(decoder, "damaged.mkv");
    ASSERT_GE(g_ffCodec.avcodec_open2(decoder, codec, nullptr), 0);
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    AVFrame* frame = g_ffUtil.av_frame_alloc();
    for (std::size_t p = 0; p <= pictures.size(); ++p) {
        std::string padded;
        if (p < pictures.size()) {
            // The decoder copies a packet that holds no buffer of its own, padding included.
            padded = pictures[p] + std::string(AV_INPUT_BUFFER_PADDING_SIZE, '\0');
            packet->data = reinterpret_cast<std::uint8_t*>(padded.data());
            packet->size = static_cast<int>(pictures[p].size());
        }
        g_ffCodec.avcodec_send_packet(decoder, p < pictures.size() ? packet : nullptr);
        while (g_ffCodec.avcodec_receive_frame(decoder, frame) >= 0) g_ffUtil.av_frame_unref(frame);
        packet->data = nullptr;
        packet->size = 0;
    }
    g_ffUtil.av_frame_free(&frame);
    g_ffCodec.av_packet_free(&packet);
    void* tag = decoder->opaque;
    g_ffCodec.avcodec_free_context(&decoder);
    const std::size_t beforeEnd = ThreadLines().size();
    FfLogForgetCodec(tag);

    const std::vector<std::pair<std::thread::id, std::string>> lines = ThreadLines();
    ASSERT_FALSE(lines.empty());
    for (const auto& [thread, line] : lines) EXPECT_EQ(line.rfind("damaged.mkv: ", 0), 0u) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.first != std::this_thread::get_id();
    })) << "no line from the decoder's own threads";
    // Its end wrote the counts held back.
    EXPECT_GT(lines.size(), beforeEnd);
}

}  // namespace
