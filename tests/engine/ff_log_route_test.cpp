#include "engine/ff_log_route.h"

#include "engine/ff_info.h"
#include "engine/io_context_local_file.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void Collect(int, const std::string& line) {
    std::lock_guard lock(g_linesMutex);
    g_lines.push_back(line);
}

void CollectNamed(int, const std::string& component, const std::string& line) {
    std::lock_guard lock(g_linesMutex);
    g_lines.push_back("[" + component + "] " + line);
}

void Throw(int, const std::string&) { throw std::runtime_error("receiver failed"); }

// A message as FFmpeg hands it to the program's callback.
void FfmpegMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FfmpegFilterLogRoute()->ffmpegLog(nullptr, 16, format, args);
    va_end(args);
}

class FfLogRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }
    void TearDown() override {
        RouteFfmpegLog(nullptr);
        g_lines.clear();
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
    ASSERT_TRUE(RouteFfmpegLog(&Collect));
    FfInfo info;
    EXPECT_FALSE(info.Open(WideFromPath(cut)));
    ASSERT_FALSE(g_lines.empty());
    for (const std::string& line : g_lines)
        EXPECT_EQ(line.rfind(cut.string() + ": ", 0), 0u) << line;

    // Read through a caller's own I/O context, the caller names the file, or nobody does.
    auto readCut = [&] {
        g_lines.clear();
        HRESULT result = 0;
        IoContextLocalFile input(WideFromPath(cut), &result);
        EXPECT_FALSE(info.Read(input.GetIoContext()));
        EXPECT_FALSE(g_lines.empty());
        return g_lines;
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
    ASSERT_TRUE(RouteFfmpegLogByComponent(&CollectNamed));
    FfmpegMessage("%s: moov atom not found\n", "clip.mp4");
    FfmpegMessage("Invalid data found\r\n");
    FfmpegMessage("no line end");
    FfmpegFilterLogRoute()->write("decoder", "clip.mp4", "damaged picture\n");
    FfmpegFilterLogRoute()->write("splitter", "", "no stream");
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "[] clip.mp4: moov atom not found",
                           "[] Invalid data found",
                           "[] no line end",
                           "[decoder] clip.mp4: damaged picture",
                           "[splitter] no stream",
                       }));

    // A real probe's messages, most of which FFmpeg ends with a line end.
    g_lines.clear();
    FfInfo info;
    EXPECT_FALSE(info.Open(WideFromPath(CutClip())));
    ASSERT_FALSE(g_lines.empty());
    for (const std::string& line : g_lines)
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

}  // namespace
