// Closing the main window while a conversion runs, end to end with the real queue: the run stops
// as a confirmed Cancel stops it, without the question, and the program then closes.

#include "tests/ui/road_session.h"

#include "playlist/i_zo_encoding_mgr.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CloseDuringRun, TheRunStopsWithoutAQuestionAndTheProgramCloses) {
    test::TempDir dir;
    test::ScopedEnv questionsLog("REELSMITH_UI_LOG", (dir.path() / "questions.log").c_str());
    const fs::path sources = dir.path() / "sources", out = dir.path() / "out";
    fs::create_directories(sources);
    fs::create_directories(out);
    fs::copy_file(test::Media::Get("mp4_h264_aac_long"), sources / "long.mp4");
    // The run would replace this target.
    std::ofstream(out / "long.webm") << "kept";

    test::RoadSession session;
    ASSERT_TRUE(session.UsePreset("WebM"));
    session.SendOutputsTo(out);
    session.AddFiles({sources / "long.mp4"}, 1);
    const HWND dispatch = session.Dispatch();

    // The desktop's close box posts WM_CLOSE to the main window; here it comes as the track
    // starts, so the run is under way whatever the machine's speed.
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    bool finished = false, cancelled = false;
    boost::signals2::scoped_connection started = queue->ConnectTrackStarted(
        [&](const PlaylistItemPtr&, const unsigned long&) {
            PostMessageW(session.MainDialog(), WM_CLOSE, 0, 0);
        });
    boost::signals2::scoped_connection ended = queue->ConnectFinished(
        [&](const bool& wasCancelled) {
            finished = true;
            cancelled = wasCancelled;
            // The windows stay until the run has stopped.
            EXPECT_TRUE(IsWindowVisible(session.MainDialog()));
        });

    session.ConvertAll();

    EXPECT_TRUE(finished);
    EXPECT_TRUE(cancelled);
    const std::string questions = ReadFile(dir.path() / "questions.log");
    EXPECT_EQ(questions.find("messagebox"), std::string::npos) << questions;
    // The target is as it was, and no temporary file is left beside it.
    EXPECT_EQ(test::FileNames(out), std::vector<std::string>{"long.webm"});
    EXPECT_TRUE(ReadFile(out / "long.webm") == "kept") << "the target was replaced";
    // Then the program closed as its close box closes it.
    EXPECT_FALSE(IsWindow(dispatch));
    EXPECT_TRUE(session.quit);
    EXPECT_EQ(session.exitCode, 0);
}

}  // namespace
