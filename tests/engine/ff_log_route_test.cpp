#include "engine/ff_log_route.h"

#include "engine/ff_info.h"
#include "engine/io_context_local_file.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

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

void Throw(int, const std::string&) { throw std::runtime_error("receiver failed"); }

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

TEST_F(FfLogRouteTest, AReceiverThatThrowsDoesNotReachFfmpeg) {
    const std::filesystem::path cut = CutClip();
    ASSERT_TRUE(RouteFfmpegLog(&Throw));
    FfInfo info;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(EXPECT_FALSE(info.Open(WideFromPath(cut))));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("receiver failed"), std::string::npos);
}

}  // namespace
