/*
 * Drives the at-finish actions through the signals of a test queue and checks what comes out: a
 * count of log requests, a list of opened folders, or the arguments a started player receives. A
 * run is a series of track results followed by finished, whose flag tells whether the run was
 * cancelled. Settings are written after the action exists but before finished is emitted. The last
 * test checks the text built from paths, without a run.
 */
#include "playlist/finish_action.h"

#include "app/i_zo_our_products.h"
#include "app/i_zo_program_settings.h"
#include "playlist/open_folder_and_select_files.h"
#include "tests/playlist/encoding_environment.h"
#include "tests/playlist/signalling_queue.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// Emits the run signals the at-finish actions listen to.
class RunSignals final : public test::SignallingQueue {
public:
    // A failed track carries an error text, a successful one an empty text. The parameter is a
    // local object, so slots may use its pointer only during the call.
    void Track(const std::wstring& path, bool succeeded) {
        ZoTrackFinishedParam result{0, path, succeeded ? L"" : L"failed", succeeded};
        trackFinished(&result);
    }
};

struct Opened {
    std::wstring folder;
    std::set<std::wstring> files;
};

class FinishActionTest : public testing::Test {
protected:
    void SetUp() override {
        // Registered before the action is created, because Create receives the registry and not
        // the queue itself.
        env.registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(run), "");
        action = FinishAction::Create(
            [this] { ++logsShown; }, &env.registry,
            [this](const std::wstring& folder, const std::set<std::wstring>& files) {
                opened.push_back({folder, files});
            });
    }

    test::EncodingEnvironment env;
    std::shared_ptr<RunSignals> run = std::make_shared<RunSignals>();
    // Declared after env and run, so it is destroyed before the registry and the queue it works
    // with.
    std::shared_ptr<FinishAction> action;
    int logsShown = 0;
    std::vector<Opened> opened;
};

// The first output sets the folder to /out/A/. Of the four tracks, y.mp4 lies elsewhere and
// failed.mp4 did not succeed, which leaves x.mp4 and z.mp4.
TEST_F(FinishActionTest, OpensTheFirstOutputsFolderWithItsNewFilesSelected) {
    env.Get<IZoProgramSettings>()->WriteInt(L"AtFinish\\OpenFolder", 1);
    run->Track(L"/out/A/x.mp4", true);
    run->Track(L"/out/B/y.mp4", true);
    run->Track(L"/out/A/failed.mp4", false);
    run->Track(L"/out/A/z.mp4", true);
    run->finished(false);
    EXPECT_EQ(logsShown, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].folder, L"/out/A/");
    EXPECT_EQ(opened[0].files, (std::set<std::wstring>{L"/out/A/x.mp4", L"/out/A/z.mp4"}));
}

TEST_F(FinishActionTest, ACancelledRunDoesNothingAndLeavesNothingForTheNext) {
    env.Get<IZoProgramSettings>()->WriteInt(L"AtFinish\\OpenFolder", 1);
    run->Track(L"/out/old1.mp4", true);
    run->Track(L"/out/old2.mp4", true);
    run->finished(true);
    EXPECT_EQ(logsShown, 0);
    EXPECT_TRUE(opened.empty());

    // All outputs share the folder /out/, so anything kept from the cancelled run would show up
    // here as extra files.
    run->Track(L"/out/new.mp4", true);
    run->finished(false);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].files, std::set<std::wstring>{L"/out/new.mp4"});
}

TEST_F(FinishActionTest, ARunWithoutOutputsOnlyShowsTheLog) {
    env.Get<IZoProgramSettings>()->WriteInt(L"AtFinish\\OpenFolder", 1);
    run->Track(L"/out/failed.mp4", false);
    run->finished(false);
    EXPECT_EQ(logsShown, 1);
    EXPECT_TRUE(opened.empty());

    // The log was shown above with ShowLog unset, so it is on by default; with 0 the count stays
    // at 1.
    env.Get<IZoProgramSettings>()->WriteInt(L"AtFinish\\ShowLog", 0);
    run->finished(false);
    EXPECT_EQ(logsShown, 1);
}

TEST_F(FinishActionTest, EndsItsConnectionsWithItself) {
    // Drops the fixture's only reference while the queue lives on, so a slot left behind would
    // still be called.
    action.reset();
    run->Track(L"/out/x.mp4", true);
    run->finished(false);
    EXPECT_EQ(logsShown, 0);
    EXPECT_EQ(run->finished.num_slots(), 0u);
}

// A companion player that writes the arguments it was started with to a file.
class InstalledPlayer final : public ZoOurProductsEmpty {
public:
    explicit InstalledPlayer(std::wstring program) : program_(std::move(program)) {}
    bool IsProductInstalled(const std::string& code) override { return code == "TSP"; }
    bool GetProductExePath(const std::string& code, std::wstring& path) override {
        if (code != "TSP") return false;
        path = program_;
        return true;
    }

private:
    std::wstring program_;
};

TEST_F(FinishActionTest, PlaysTheOutputsInTheCompanionPlayerAsSeparateArguments) {
    test::TempDir dir;
    // The script writes one argument per line and renames the file at the end, so that args never
    // appears half written. Its relative paths need the player to start in its own folder.
    std::filesystem::path program = dir.Write(
        "player",
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.tmp\n"
        "mv args.tmp args\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    auto player = std::make_shared<InstalledPlayer>(dir.Wide("player"));
    env.registry.RegisterInstance("ZoOurProducts", AsRegistered<IZoOurProducts>(player), "");
    env.Get<IZoProgramSettings>()->WriteInt(L"AtFinish\\PlayInTSP", 1);
    // A shell would strip these quotes and expand $(name); the text arrives unchanged only if it
    // is passed as one separate argument.
    run->Track(L"/out/a \"quoted\" $(name).mp4", true);
    run->Track(L"/out/b.mp4", true);
    run->finished(false);

    std::filesystem::path args = dir.path() / "args";
    test::WaitUntil([&] { return std::filesystem::exists(args); },
                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    EXPECT_EQ(test::ReadFileBytes(args),
              "--play-files\n/out/a \"quoted\" $(name).mp4\n/out/b.mp4\n");
}

TEST(OpenFolderAndSelectFiles, EscapesEveryPathIntoTheBusArgument) {
    EXPECT_EQ(MakeFileUri(L"/out/a b/it's \"x\"\\%.mp4"),
              "file:///out/a%20b/it%27s%20%22x%22%5C%25.mp4");
    EXPECT_EQ(MakeFileUri(L"/v/\u00e9.mkv"), "file:///v/%C3%A9.mkv");
    EXPECT_EQ(MakeShowItemsArgument({L"/b.mp4", L"/a.mp4"}), "['file:///a.mp4', 'file:///b.mp4']");
}

}  // namespace
