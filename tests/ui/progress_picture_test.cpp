// Not part of the suite (disabled): `scripts/screenshot.sh --progress <out.png>` runs it on a
// virtual X screen to take the picture of the progress dialog while a conversion is under way.

#include "tests/ui/road_session.h"

#include "playlist/i_zo_encoding_mgr.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Saves the whole screen to out with ImageMagick's "import"; false when that fails.
bool SaveScreen(const std::string& out) {
    std::string program = "import", window = "-window", root = "root", path = out;
    char* argv[] = {program.data(), window.data(), root.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ProgressPicture, DISABLED_TakesThePictureWhileTheSecondTrackConverts) {
    const char* out = std::getenv("REELSMITH_PICTURE");
    ASSERT_NE(out, nullptr) << "REELSMITH_PICTURE names the picture to write";
    test::TempDir dir;
    test::RoadSession session;
    for (const char* name : {"harbour.mp4", "meadow.mp4", "skyline.mp4"})
        fs::copy_file(test::Media::Get("mp4_h264_aac_long"), dir.path() / name);
    session.SendOutputsTo(dir.path() / "out");
    ASSERT_TRUE(session.UsePreset("WebM"));
    session.AddFiles(
        {dir.path() / "harbour.mp4", dir.path() / "meadow.mp4", dir.path() / "skyline.mp4"}, 3);

    // A second into the second track the dialog shows one finished track, the share done and the
    // times: the transcoding thread takes the picture there (the dialog keeps painting meanwhile)
    // and cancels the rest of the run.
    std::atomic<bool> taken{false};
    std::atomic<bool> saved{false};
    const DWORD mainThread = GetCurrentThreadId();
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    boost::signals2::scoped_connection watch = queue->ConnectProgress(
        [&](const float& done, const float&) {
            if (GetCurrentThreadId() == mainThread || done < 5.0f || taken.exchange(true)) return;
            Sleep(500);  // a few ticks of the dialog's timer show these figures
            saved = SaveScreen(out);
            SendMessageW(GetDlgItem(FindWindowW(nullptr, L"Encoding"), IDCANCEL), BM_CLICK, 0, 0);
        });
    uiscript::PushAnswer("messagebox", std::to_wstring(IDYES));
    session.ConvertAll();
    EXPECT_TRUE(saved);
}

}  // namespace
