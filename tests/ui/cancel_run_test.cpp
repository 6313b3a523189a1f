// Cancelling a conversion from the progress dialog, end to end: the real queue converts generated
// clips while the test presses the dialog's Cancel button and answers the confirmation.

#include "tests/ui/road_session.h"

#include "engine/ff_info.h"
#include "platform/wide_path.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/video_encoding_mgr.h"
#include "tests/playlist/stepping_transcoder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string kCancelQuestion =
    "messagebox: Encoding is in progress. Are you sure you want to cancel it?\n";

// Presses the progress dialog's Cancel button during a run, once.
// - AtThirdStep: from the transcoding thread, right after the first track's third conversion step
//   (the queue's transcoder is wrapped to see its steps). The press is a send to the dialog's
//   thread, so it returns only after the dialog has asked and taken its answer: the answer always
//   lands while that track is still converting, whatever the machine's speed or load.
// - AtTrackStart: on the main thread as the queue starts a track, before its worker runs.
class CancelPresser {
public:
    enum class When { AtThirdStep, AtTrackStart };

    CancelPresser(IZoEncodingMgr& queue, When when) {
        if (when == When::AtThirdStep) {
            auto* engineQueue = dynamic_cast<VideoEncodingMgr*>(&queue);
            EXPECT_NE(engineQueue, nullptr);
            if (engineQueue) {
                engineQueue->SetTranscoderFactory([this] {
                    const bool first = ++transcoders == 1;
                    return std::make_unique<test::SteppingTranscoder>(MakeEngineTrackTranscoder(),
                                                                      [this, first](int step) {
                                                                          if (!first) return;
                                                                          if (step == 3) {
                                                                              Press();
                                                                          } else if (step > 3) {
                                                                              ++stepsAfterPress;
                                                                          }
                                                                      });
                });
            }
        } else {
            trigger_ = queue.ConnectTrackStarted(
                [this](const PlaylistItemPtr&, const unsigned long&) { Press(); });
        }
        finished_ = queue.ConnectFinished([this](const bool& cancelled) {
            finished = true;
            finishedCancelled = cancelled;
        });
    }

    std::atomic<bool> pressed{false};
    std::atomic<int> transcoders{0};
    std::atomic<int> stepsAfterPress{0};
    bool finished = false;
    bool finishedCancelled = false;

private:
    void Press() {
        if (pressed.exchange(true)) return;
        HWND dialog = FindWindowW(nullptr, L"Encoding");
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }

    boost::signals2::scoped_connection trigger_;
    boost::signals2::scoped_connection finished_;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Text>
size_t Count(const Text& text, const Text& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CancelRunTest : public ::testing::Test {
protected:
    CancelRunTest() : questionsLog_("REELSMITH_UI_LOG", (dir_.path() / "questions.log").c_str()) {
        fs::create_directories(sources_);
        fs::create_directories(out_);
        fs::copy_file(test::Media::Get("mp4_h264_aac_long"), sources_ / "long.mp4");
        fs::copy_file(test::Media::Get("avi_mpeg4_mp3"), sources_ / "short.avi");
        fs::copy_file(test::Media::Get("mp4_h264_aac"), sources_ / "clip.mp4");
        EXPECT_TRUE(session_.UsePreset("WebM"));
        session_.SendOutputsTo(out_);
    }

    std::string Questions() const { return ReadFile(dir_.path() / "questions.log"); }
    void ShowLog() {
        SendMessageW(session_.Dispatch(), WM_COMMAND, ID_SHOW_LOG, 0);
        session_.Pump();
    }

    test::TempDir dir_;
    test::ScopedEnv questionsLog_;
    fs::path sources_ = dir_.path() / "sources";
    fs::path out_ = dir_.path() / "out";
    test::RoadSession session_;
};

TEST_F(CancelRunTest, ConfirmedCancelStopsTheRunAtOnceAndLeavesNoOutput) {
    session_.AddFiles({sources_ / "long.mp4", sources_ / "short.avi"}, 2);
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    CancelPresser presser(*queue, CancelPresser::When::AtThirdStep);
    uiscript::PushAnswer("messagebox", std::to_wstring(IDYES));

    session_.ConvertAll();

    ASSERT_TRUE(presser.pressed);
    EXPECT_EQ(Count(Questions(), kCancelQuestion), 1u) << Questions();
    // The dialog is gone and the queue reported a cancelled run.
    EXPECT_EQ(FindWindowW(nullptr, L"Encoding"), nullptr);
    EXPECT_TRUE(presser.finished);
    EXPECT_TRUE(presser.finishedCancelled);
    // The track stopped before its next step; the second one was never made.
    EXPECT_EQ(presser.stepsAfterPress, 0);
    EXPECT_EQ(presser.transcoders, 1);
    // No target, no temporary file: the folder is as empty as before.
    EXPECT_TRUE(test::FileNames(out_).empty()) << test::FileNames(out_).front();

    // The log says so; the second track never started.
    ShowLog();
    const std::wstring log = session_.LogText();
    EXPECT_EQ(Count(log, std::wstring(L"Starting, input file: ")), 1u) << log;
    EXPECT_NE(log.find(L"Starting, input file: " + WideFromPath(sources_ / "long.mp4")),
              std::wstring::npos)
        << log;
    EXPECT_NE(log.find(L"Canceled by user"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Finished successfully"), std::wstring::npos) << log;
    // The list keeps its tracks for another try.
    EXPECT_EQ(session_.Playlists()->GetItemCount(), 2);
}

TEST_F(CancelRunTest, AnsweringNoKeepsTheRunGoingToAGoodEnd) {
    session_.AddFiles({sources_ / "clip.mp4"}, 1);
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    CancelPresser presser(*queue, CancelPresser::When::AtTrackStart);
    uiscript::PushAnswer("messagebox", std::to_wstring(IDNO));

    session_.ConvertAll();

    ASSERT_TRUE(presser.pressed);
    EXPECT_EQ(Count(Questions(), kCancelQuestion), 1u) << Questions();
    EXPECT_TRUE(presser.finished);
    EXPECT_FALSE(presser.finishedCancelled);
    // The whole clip was converted into the target, and nothing else is left in the folder.
    ASSERT_EQ(test::FileNames(out_), std::vector<std::string>{"clip.webm"});
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(out_ / "clip.webm")));
    EXPECT_NEAR(info.GetDurationSeconds(), 1.0, 0.3);
    ASSERT_NE(info.FirstVideoStream(), nullptr);
    EXPECT_EQ(info.FirstVideoStream()->codec_name, "vp8");

    ShowLog();
    const std::wstring log = session_.LogText();
    EXPECT_NE(log.find(L"Finished successfully"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Canceled by user"), std::wstring::npos) << log;
}

// An overwrite question that nobody answers (a scripted run without an answer for it) is no
// Cancel: that file is skipped and kept, and the run goes on with the next track.
TEST_F(CancelRunTest, AnUnansweredOverwriteQuestionSkipsOnlyThatFile) {
    session_.AddFiles({sources_ / "short.avi", sources_ / "clip.mp4"}, 2);
    ComponentAccessor<IZoEncodingDestination>(GetProgramMgr()).Get()->SetIfExist(DestinationAsk);
    std::ofstream(out_ / "short.webm") << "old";
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    std::optional<bool> cancelled;
    boost::signals2::scoped_connection finished = queue->ConnectFinished(
        [&cancelled](const bool& value) { cancelled = value; });

    session_.ConvertAll();

    EXPECT_EQ(Count(Questions(), std::string("messagebox: Destination file already exist:")), 1u)
        << Questions();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(*cancelled);
    EXPECT_EQ(ReadFile(out_ / "short.webm"), "old");
    EXPECT_EQ(test::FileNames(out_), (std::vector<std::string>{"clip.webm", "short.webm"}));
    ShowLog();
    const std::wstring log = session_.LogText();
    EXPECT_NE(log.find(L"Output file already exist, skipped by user permission"),
              std::wstring::npos)
        << log;
    EXPECT_EQ(Count(log, std::wstring(L"Finished successfully")), 1u) << log;
}

}  // namespace
