#include "ui/track_list/zo_playlist_fill.h"

#include "app/i_zo_ui_mgr.h"
#include "app/text_convert.h"
#include "app/zo_temp_path.h"
#include "app_ui/zo_logic_window.h"
#include "platform/current_app_module.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_commctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/message_loop.h"
#include "platform/monitors.h"
#include "platform/program_log.h"
#include "platform/ui_script.h"
#include "platform/wide_path.h"
#include "platform/win_user.h"
#include "playlist/make_temp_file_path.h"
#include "playlist/playlist_item_factory.h"
#include "tests/playlist/fill_environment.h"
#include "tests/playlist/legacy_archive_builder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_fifo.h"
#include "tests/support/real_input.h"
#include "ui/track_list/video3d_type_logic.h"

#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZoPlaylistFillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }

    ZoPlaylistFillTest() {
        fs::create_directories(tmp);
        fill->SetTempFolder(WideFromPath(tmp));
    }
    // Runs messages until the running job has ended.
    bool WaitForJob() {
        return test::PumpUntil([this] { return !fill->IsBusy(); });
    }

    // Runs messages until done() answers true, holding back every tick of the adding dialog's timer
    // but its first, which starts the job: the second after which a slow job shows its window never
    // comes, so the job always ends first, however loaded the machine.
    bool PumpHoldingBackTheShowDelay(const std::function<bool()>& done) {
        std::set<HWND> started;
        const Clock::time_point deadline = Clock::now() +
                                           std::chrono::milliseconds(test::kHangGuardMs);
        bool finished = done();
        MSG msg;
        while (!finished && Clock::now() < deadline && GetMessageW(&msg, nullptr, 0, 0)) {
            PlaylistFillDlg* dialog = fill->GetDialog();
            const bool fillTick = msg.message == WM_TIMER &&
                                  msg.wParam == PlaylistFillDlg::kTimerId && dialog &&
                                  msg.hwnd == dialog->GetHwnd();
            if (!fillTick || started.insert(msg.hwnd).second) DispatchMessageW(&msg);
            finished = done();
        }
        return finished;
    }

    // A folder of count links to one copy of a clip whose probe is quick. The short relative target
    // keeps each link inside its inode, so that removing thousands of them stays quick.
    fs::path ManyClips(int count) {
        const fs::path folder = env.dir.path() / "many";
        fs::create_directories(folder);
        fs::copy_file(test::Media::Get("avi_mpeg4_mp3"), env.dir.path() / "c.avi");
        for (int i = 0; i < count; ++i) {
            fs::create_symlink("../c.avi", folder / ("clip" + std::to_string(10000 + i) + ".avi"));
        }
        return folder;
    }

    // An old list file with one track: reading it asks the program key on the worker.
    std::wstring OldListFile(const std::string& name) {
        test::LegacyItem item;
        item.meta.push_back({1017, std::string("/old/clip.avi")});
        item.tech.push_back(
            {"program_key", WideToUtf8(GetStaticProgramInfo(nullptr)->GetProgramKey())});
        test::LegacyArchive archive;
        archive.playlists.emplace_back();
        archive.playlists.back().items.push_back(item);
        return WideFromPath(env.dir.Write(name, archive.BuildListFile()));
    }

    // Starts a job on an old list file whose reading the test holds, and runs messages until the
    // worker is held and the job's window shows: that window, or null when it never came.
    HWND StartHeldJob() {
        env.programInfo->Hold();
        fill->OpenPathList({OldListFile("held.tspl")}, false);
        HWND dialog = fill->GetDialog()->GetHwnd();
        return test::PumpUntil(
                   [&] { return env.programInfo->Entered() && IsWindowVisible(dialog); })
                   ? dialog
                   : nullptr;
    }

    test::FillEnvironment env;
    fs::path tmp = env.dir.path() / "tmp";
    std::unique_ptr<ZoPlaylistFill> fill = std::make_unique<ZoPlaylistFill>(&env.registry);
};

PlaylistItemPtr Item(const std::wstring& path) {
    return MakeFilePlaylistItem(path, 1.0, kPlaylistItemFile);
}

TEST_F(ZoPlaylistFillTest, AddFilesBracketsBulkAddsAroundTheItems) {
    std::vector<std::string> journal;
    fill->ConnectBulkAdd([&journal](const bool& on) { journal.push_back(on ? "bulk+" : "bulk-"); },
                         boost::signals2::at_back);
    env.Manager()->ConnectItemAdded([&journal](const ItemAddedData*) { journal.push_back("add"); },
                                    boost::signals2::at_back);
    const struct {
        int count;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {}},
        {1, {"add"}},
        {2, {"bulk+", "add", "add", "bulk-"}},
        {3, {"bulk+", "add", "add", "add", "bulk-"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        std::vector<PlaylistItemPtr> items;
        for (int i = 0; i < c.count; ++i)
            items.push_back(Item(L"/m/" + std::to_wstring(i) + L".mkv"));
        fill->AddFiles(items, false);
        EXPECT_EQ(journal, c.expected) << c.count;
    }
    EXPECT_EQ(env.Manager()->GetItemCount(), 6);
    fill->AddFiles({}, true);  // nothing to add: the playlist stays as it was
    EXPECT_EQ(env.Manager()->GetItemCount(), 6);
    EXPECT_TRUE(env.playback->calls.empty());
}

TEST_F(ZoPlaylistFillTest, ReplaceAndPlayLeavesTheNewItemsAndPlaysTheFirst) {
    fill->AddFiles({Item(L"/m/old.mkv")}, false);
    fill->AddFiles({Item(L"/m/a.mkv"), Item(L"/m/b.mkv")}, true);
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{L"/m/a.mkv", L"/m/b.mkv"}));
    PlaylistItemId firstId = 0;
    env.Manager()->GetItemAt(0, &firstId);
    PlaylistItemId playingId = 0;
    env.Manager()->GetPlayingItem(&playingId);
    EXPECT_EQ(playingId, firstId);
    EXPECT_EQ(env.playback->calls, (std::vector<std::string>{"stop", "play"}));
}

TEST_F(ZoPlaylistFillTest, OpenPathReplacesAndAddPathAppends) {
    const std::wstring video = test::LinkClip(env.dir.path(), "v.mp4", "mp4_h264_aac");
    const std::wstring audio = test::LinkClip(env.dir.path(), "a.mp3", "mp3_audio");
    fs::create_directories(env.dir.path() / "Disc" / "VIDEO_TS");
    fill->AddFiles({Item(L"/m/old.mkv")}, false);

    EXPECT_TRUE(fill->OpenPath(video, kPlaylistItemFile));
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{video});
    EXPECT_TRUE(fill->AddPath(env.dir.Wide("Disc")));
    EXPECT_TRUE(fill->AddPath(audio));  // unprobed, as a plain file
    EXPECT_FALSE(fill->AddPath(env.dir.Wide("missing.mp4")));
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{video, env.dir.Wide("Disc"), audio}));
    EXPECT_FALSE(fill->IsBusy());

    EXPECT_FALSE(fill->OpenPath(env.dir.Wide("missing.mp4"), kPlaylistItemFile));
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);  // cleared before resolving
}

TEST_F(ZoPlaylistFillTest, DroppedPathsGoThroughAPrivateTemporaryListThatIsRemovedAfterwards) {
    const std::wstring video = test::LinkClip(env.dir.path(), "v.mp4", "mp4_h264_aac");
    const std::wstring inFolder = test::LinkClip(env.dir.path() / "folder", "f.avi",
                                                 "avi_mpeg4_mp3");
    const std::wstring audio = test::LinkClip(env.dir.path(), "a.mp3", "mp3_audio");
    // A name holding a line break cannot be a line of the list: it is left out with a word, the
    // name as a shell reads it back (also a byte that is no UTF-8).
    const std::wstring twoLines = test::LinkClip(env.dir.path(), "it's two\nlines\\\r\x7f\xff.mp4",
                                                 "mp4_h264_aac");
    std::vector<std::wstring> logged;
    SetProgramLogReceiver([&](const std::wstring& line) { logged.push_back(line); });
    std::ofstream(tmp / "zoautoplay.m3u8") << "keep me\n";

    fill->OpenPathList({}, false);
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{"zoautoplay.m3u8"});

    const std::vector<std::wstring> paths = {video, env.dir.Wide("missing.mp4"),
                                             env.dir.Wide("folder"), audio};
    std::vector<std::wstring> dropped = paths;
    dropped.insert(dropped.begin() + 1, twoLines);
    fill->OpenPathList(dropped, false);
    SetProgramLogReceiver(nullptr);
    EXPECT_EQ(
        logged,
        std::vector<std::wstring>{
            L"[adding] $'" + env.dir.Wide() +
            L"/it\\'s two\\nlines\\\\\\r\\x7F\\xFF.mp4': not added: its name holds a line break"});
    ASSERT_TRUE(fill->IsBusy());
    std::vector<std::string> names = FolderNames(tmp);
    ASSERT_EQ(names.size(), 2u);
    const std::string listName = names[0] == "zoautoplay.m3u8" ? names[1] : names[0];
    // "zoautoplay", a number, ".m3u8".
    ASSERT_GT(listName.size(), std::string("zoautoplay.m3u8").size());
    EXPECT_EQ(listName.rfind("zoautoplay", 0), 0u);
    EXPECT_EQ(listName.substr(listName.size() - 5), ".m3u8");
    const std::string number = listName.substr(10, listName.size() - 15);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << listName;
    std::string expected;
    for (const std::wstring& path : paths) expected += WideToUtf8(path) + "\n";
    EXPECT_EQ(test::ReadFileBytes(tmp / listName), expected);
    EXPECT_EQ(fs::status(tmp / listName).permissions() & fs::perms::others_read, fs::perms::none);

    ASSERT_TRUE(WaitForJob());
    // The audio-only file of a list is skipped; the missing one too.
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{video, inFolder}));
    EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{"zoautoplay.m3u8"});
    std::ifstream kept(tmp / "zoautoplay.m3u8");
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "keep me");
}

// Names taken already, by files or by a planted link, are passed over and left as they were.
TEST_F(ZoPlaylistFillTest, TemporaryFileNamesCountPastNamesThatExist) {
    std::wstring first;
    const int fd = CreateTempFileIn(WideFromPath(tmp), L"m3u8", L"zoautoplay", first);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string firstName = fs::path(WideToUtf8(first)).filename().string();
    const unsigned long number = std::stoul(firstName.substr(10));
    fs::create_symlink(env.dir.path() / "target",
                       tmp / ("zoautoplay" + std::to_string(number + 1) + ".m3u8"));
    std::ofstream(tmp / ("zoautoplay" + std::to_string(number + 2) + ".m3u8")) << "taken";

    // The tick count may not have moved on: the next free number.
    std::wstring second;
    const int again = CreateTempFileIn(WideFromPath(tmp), L"m3u8", L"zoautoplay", second);
    ASSERT_GE(again, 0);
    ::close(again);
    EXPECT_NE(second, first);
    const std::string secondName = fs::path(WideToUtf8(second)).filename().string();
    EXPECT_EQ(secondName.rfind("zoautoplay", 0), 0u);
    EXPECT_GT(std::stoul(secondName.substr(10)), number);
    EXPECT_FALSE(fs::exists(env.dir.path() / "target"));
    EXPECT_EQ(test::ReadFileBytes(tmp / ("zoautoplay" + std::to_string(number + 2) + ".m3u8")),
              "taken");
    EXPECT_EQ(test::ReadFileBytes(tmp / secondName), "");

    // In the temporary folder, as the system names it.
    {
        test::ScopedEnv tmpdir("TMPDIR", tmp.c_str());
        std::wstring made;
        ASSERT_TRUE(MakeTempFilePath(made, L"m3u8", L"zoautoplay"));
        EXPECT_EQ(fs::path(WideToUtf8(made)).parent_path(), tmp);
        EXPECT_TRUE(fs::is_regular_file(WideToUtf8(made)));
    }

    // Without an extension, no dot.
    std::wstring plain;
    const int bare = CreateTempFileIn(WideFromPath(tmp), L"", L"x", plain);
    ASSERT_GE(bare, 0);
    ::close(bare);
    EXPECT_EQ(fs::path(WideToUtf8(plain)).filename().string().find('.'), std::string::npos);
    EXPECT_EQ(fs::path(WideToUtf8(plain)).parent_path(), tmp);
}

TEST_F(ZoPlaylistFillTest, TemporaryListThatCannotBeWrittenStartsNoJob) {
    fill->SetTempFolder(env.dir.Wide("no-such-folder"));
    fill->OpenPathList({env.dir.Wide("x.mp4")}, false);
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_EQ(fill->GetDialog(), nullptr);
}

TEST_F(ZoPlaylistFillTest, ShortJobStaysHiddenAndDropsDuringAJobAreQueuedBehindIt) {
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    const std::wstring b = test::LinkClip(env.dir.path(), "b.webm", "webm_vp8_vorbis");
    const std::wstring c = test::LinkClip(env.dir.path(), "c.ts", "ts_mpeg2_mp2");
    fill->OpenPathList({a}, false);
    HWND first = fill->GetDialog()->GetHwnd();
    fill->OpenPathList({b, c}, false);
    // Synchronous requests are refused while the job runs.
    EXPECT_FALSE(fill->OpenPath(b, kPlaylistItemFile));
    EXPECT_FALSE(fill->AddPath(b));
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);

    bool everVisible = false;
    ASSERT_TRUE(PumpHoldingBackTheShowDelay([&] {
        if (PlaylistFillDlg* dialog = fill->GetDialog())
            everVisible |= IsWindowVisible(dialog->GetHwnd()) != FALSE;
        return !fill->IsBusy() && env.Manager()->GetItemCount() == 3;
    }));
    EXPECT_FALSE(everVisible);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{a, b, c}));
    EXPECT_TRUE(FolderNames(tmp).empty());
}

TEST_F(ZoPlaylistFillTest, HandedOverItemsReachThePlaylistWhenTheWindowGoesFirst) {
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    fill->OpenPathList({a}, true);
    HWND dialog = fill->GetDialog()->GetHwnd();
    // Run messages until the worker's hand-over arrives, and hold that one back.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    bool handedOver = false;
    MSG msg;
    while (!handedOver && Clock::now() < deadline && GetMessageW(&msg, nullptr, 0, 0)) {
        handedOver = msg.hwnd == dialog && msg.message == WM_COMMAND && LOWORD(msg.wParam) == 11;
        if (!handedOver) DispatchMessageW(&msg);
    }
    ASSERT_TRUE(handedOver);
    DestroyWindow(dialog);
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
    EXPECT_EQ(env.playback->calls, (std::vector<std::string>{"stop", "play"}));
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_TRUE(FolderNames(tmp).empty());
}

// The worker is held inside the job until the test lets it go: meanwhile the main thread shows the
// window, and the items arrive once the worker goes on.
TEST_F(ZoPlaylistFillTest, AJobLeavesTheMainThreadFreeWhileItsWorkerIsBusy) {
    HWND dialog = StartHeldJob();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(fill->IsBusy());
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
    env.programInfo->Release();
    ASSERT_TRUE(WaitForJob());
    EXPECT_FALSE(env.programInfo->HeldTooLong());
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{L"/old/clip.avi"});
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(ZoPlaylistFillTest, SlowJobShowsItsWindowAndItsCancelButtonStopsTheWorkerAtOnce) {
    // The worker is held inside the job, so the job outlasts the second after which the window
    // shows.
    HWND dialog = StartHeldJob();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(fill->IsBusy());
    // Without a visible owner it opens in the middle of the work area, its title bar on screen.
    RECT own{};
    ASSERT_TRUE(GetWindowRect(dialog, &own));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& area = monitor.rcWork;
    EXPECT_GE(own.left, area.left);
    EXPECT_GE(own.top, area.top);
    EXPECT_LE(own.right, area.right);
    EXPECT_LE(own.bottom, area.bottom);
    EXPECT_NEAR((own.left + own.right) / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR((own.top + own.bottom) / 2, (area.top + area.bottom) / 2, 1);
    HWND bar = GetDlgItem(dialog, 11211);
    EXPECT_TRUE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE);
    wchar_t text[64] = L"x";
    GetDlgItemTextW(dialog, 11212, text, 64);
    EXPECT_STREQ(text, L"");  // results arrive only with the hand-over

    // The worker stops as soon as the held call returns; the track it was reading never arrives.
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(fill->IsBusy());
    env.programInfo->Release();
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->HasRunningWork(); }));
    fill.reset();
    EXPECT_FALSE(env.programInfo->HeldTooLong());
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
    EXPECT_TRUE(FolderNames(tmp).empty());
}

// Esc on the shown window is its Cancel: the window is a modeless dialog of the thread's loop,
// whose dialog keys reach it.
TEST_F(ZoPlaylistFillTest, EscOnTheShownWindowCancelsTheJob) {
    CAppModule module;
    CMessageLoop loop;
    module.AddMessageLoop(&loop);
    SetAppModule(&module);
    HWND dialog = StartHeldJob();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(fill->IsBusy());
    test::PressKey(qtview::WidgetOf(dialog), Qt::Key_Escape);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && IsWindow(dialog)) {
        if (loop.PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(fill->IsBusy());
    env.programInfo->Release();
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->HasRunningWork(); }));
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
    fill.reset();
    SetAppModule(nullptr);
    module.RemoveMessageLoop();
}

// A worker caught in a call that does not return holds neither the user's Cancel nor the next
// job; once that call returns, it ends by itself.
TEST_F(ZoPlaylistFillTest, CancelNeverWaitsForAWorkerThatDoesNotReturn) {
    HWND dialog = StartHeldJob();
    ASSERT_TRUE(dialog);
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(env.programInfo->HeldTooLong()) << "Cancel waited for the held worker";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(fill->IsBusy());

    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    fill->OpenPathList({a}, false);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
    EXPECT_TRUE(fill->HasRunningWork());
    env.programInfo->Release();
    ASSERT_TRUE(test::PumpUntil([&] { return !fill->HasRunningWork(); }));
    // The cancelled job's track never arrives.
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
}

// An exception on the worker ends the job with nothing added; the program goes on.
TEST_F(ZoPlaylistFillTest, AFailingWorkerEndsItsJobWithNothingAdded) {
    env.programInfo->Fail();
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    fill->OpenPathList({OldListFile("old.tspl"), a}, false);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(fill->GetDialog(), nullptr);
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
}

// A FIFO under a list file's name is no list: the job goes on with the next path at once instead
// of waiting for a writer.
TEST_F(ZoPlaylistFillTest, AFifoUnderAListNameIsPassedOver) {
    test::HeldFifo fifo(env.dir.path() / "x.tsppl");
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    fill->OpenPathList({WideFromPath(fifo.path()), a}, false);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
    EXPECT_FALSE(fifo.WasReleased()) << "the worker waited on the FIFO until the test let it go";
}

TEST_F(ZoPlaylistFillTest, ComponentGoingAwayStopsItsJob) {
    const fs::path folder = ManyClips(300);
    fill->OpenPathList({WideFromPath(folder)}, false);
    fill->OpenPathList({WideFromPath(folder)}, false);  // queued, dropped with the component
    test::PumpUntil([] { return false; }, 150);
    fill.reset();
    EXPECT_TRUE(FolderNames(tmp).empty());
}

TEST_F(ZoPlaylistFillTest, PickerJobsFolderFilesWithLayoutAndSave) {
    const std::wstring a = test::LinkClip(env.dir.path() / "pick", "a.mp4", "mp4_h264_aac");
    const std::wstring audio = test::LinkClip(env.dir.path(), "s.mp3", "mp3_audio");
    // A stored folder with an environment name starts the picker where the name points.
    test::ScopedEnv start("REELSMITH_TEST_START", "/start");
    env.settings->strings[L"Playlist\\LastFolderPath"] = L"%REELSMITH_TEST_START%/here";
    std::vector<std::wstring> seen;
    PlaylistFillPickers pickers;
    pickers.pickFolder = [&](HWND, const std::wstring& title, std::wstring& folder) {
        seen.push_back(title + L"|" + folder);
        folder = env.dir.Wide("pick");
        return true;
    };
    pickers.pickFiles = [&](HWND, const std::wstring&, int index,
                            std::vector<std::wstring>& files) {
        seen.push_back(L"files " + std::to_wstring(index));
        files = {a, audio};
        return true;
    };
    int chosenLayout = 2;
    pickers.pick3dLayout = [&](HWND, int& layout) {
        seen.push_back(L"layout " + std::to_wstring(layout));
        layout = chosenLayout;
        return chosenLayout >= 0;
    };
    pickers.pickSavePath = [&](HWND owner, const std::wstring&, const std::wstring& extension,
                               std::wstring& path) {
        seen.push_back(L"save " + extension + L" " + path +
                       (IsWindowVisible(owner) ? L" shown" : L""));
        path = env.dir.Wide("saved.m3u");
        return true;
    };
    fill->SetPickers(pickers);

    fill->AddFolderDialog(false, false);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
    EXPECT_EQ(env.settings->strings[L"Playlist\\LastFolderPath"], env.dir.Wide("pick"));

    fill->AddFilesDialog(kPlaylistItemFile, true, true);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{a, audio}));
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(env.Manager()->GetItemAt(i, nullptr)->GetTech("3d", ""), "2");
    EXPECT_EQ(env.settings->ints[L"Playback\\Last3dOpenLayout"], 2);

    chosenLayout = -1;  // the layout dialog cancelled: nothing is added
    fill->AddFilesDialog(kPlaylistItemFile, false, true);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.Manager()->GetItemCount(), 2);

    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(fs::exists(env.dir.path() / "saved.m3u"));

    std::wstring playlistName;
    env.Manager()->GetPlaylistName(env.Manager()->GetActivePlaylistId(), playlistName);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Please select directory|/start/here", L"files 2",
                                               L"layout 0", L"files 2", L"layout 2",
                                               L"save tsppl " + playlistName}));
}

TEST_F(ZoPlaylistFillTest, SystemChoosersByDefaultAndCancelledChoicesEndWithNothing) {
    const std::wstring a = test::LinkClip(env.dir.path() / "chosen", "a.mp4", "mp4_h264_aac");
    uiscript::Reset();
    uiscript::PushAnswer("folder", L"");
    uiscript::PushAnswer("file", L"");
    uiscript::PushAnswer("file", L"");
    fill->AddFolderDialog(true, false);
    ASSERT_TRUE(WaitForJob());
    fill->AddFilesDialog(kPlaylistItemFile, false, false);
    ASSERT_TRUE(WaitForJob());
    fill->OpenPlaylistFile(false, nullptr);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.Manager()->GetItemCount(), 0);
    EXPECT_EQ(fill->GetDialog(), nullptr);
    EXPECT_FALSE(env.settings->strings.count(L"Playlist\\LastFolderPath"));

    uiscript::PushAnswer("folder", env.dir.Wide("chosen"));
    fill->AddFolderDialog(false, false);
    ASSERT_TRUE(WaitForJob());
    uiscript::PushAnswer("file", a);
    fill->AddFilesDialog(kPlaylistItemFile, false, false);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.ActivePaths(), (std::vector<std::wstring>{a, a}));
    EXPECT_EQ(env.settings->strings[L"Playlist\\LastFolderPath"], env.dir.Wide("chosen"));
    uiscript::Reset();
}

TEST_F(ZoPlaylistFillTest, SaveJobWritesTheActivePlaylistThroughTheSystemChooser) {
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    fill->AddFiles({Item(a)}, false);
    const std::string pathBytes = WideToUtf8(a);
    uiscript::Reset();

    // No extension chosen: the default one, the player's own list format.
    uiscript::PushAnswer("save", env.dir.Wide("list"));
    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    const std::string tsppl = test::ReadFileBytes(env.dir.path() / "list.tsppl");
    EXPECT_NE(tsppl.find(pathBytes), std::string::npos);
    EXPECT_EQ(tsppl.find("#EXTM3U"), std::string::npos);

    uiscript::PushAnswer("save", env.dir.Wide("list.m3u8"));
    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    const std::string m3u8 = test::ReadFileBytes(env.dir.path() / "list.m3u8");
    EXPECT_EQ(m3u8.rfind("\xEF\xBB\xBF#EXTM3U\n", 0), 0u);
    EXPECT_NE(m3u8.find(pathBytes + "\n"), std::string::npos);

    // An existing file is replaced only when the user agrees; a cancelled chooser writes nothing.
    env.Manager()->ClearActivePlaylist();
    uiscript::PushAnswer("save", env.dir.Wide("list.m3u8"));
    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(test::ReadFileBytes(env.dir.path() / "list.m3u8"), m3u8);
    uiscript::PushAnswer("save", env.dir.Wide("list.m3u8"));
    uiscript::PushAnswer("messagebox", std::to_wstring(IDYES));
    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(test::ReadFileBytes(env.dir.path() / "list.m3u8"), "\xEF\xBB\xBF#EXTM3U\n");

    const auto before = FolderNames(env.dir.path());
    uiscript::PushAnswer("save", L"");
    fill->SavePlaylistDialog();
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(FolderNames(env.dir.path()), before);
    EXPECT_FALSE(fill->IsBusy());
    uiscript::Reset();
}

TEST_F(ZoPlaylistFillTest, LayoutDialogListsTheLayoutsAndAnswersTheSelectedOne) {
    Video3dTypeLogic logic(&env.registry, 3);
    ZoUiMgrEmpty skin;
    HWND hwnd = CreateLogicDialog<ZoDefaultDialog<11202, true>>(&logic, nullptr, &skin);
    ASSERT_TRUE(hwnd);
    wchar_t caption[64];
    GetWindowTextW(hwnd, caption, 64);
    EXPECT_STREQ(caption, L"Select layout of 3D video");
    HWND list = GetDlgItem(hwnd, 11213);
    std::vector<std::wstring> texts;
    for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
        wchar_t text[64];
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
        EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Horizontal pair", L"Horizontal half-size pair",
                                                L"Vertical pair", L"Vertical half-size pair"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(logic.Layout(), 3);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(logic.Layout(), 1);
    // OK without a selection answers the first layout.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(logic.Layout(), 0);
    DestroyWindow(hwnd);
}

TEST_F(ZoPlaylistFillTest, FilesJobAsksTheLayoutDialogByDefault) {
    const std::wstring a = test::LinkClip(env.dir.path(), "a.mp4", "mp4_h264_aac");
    env.settings->ints[L"Playback\\Last3dOpenLayout"] = 3;
    uiscript::Reset();
    uiscript::PushAnswer("file", a);
    uiscript::PushAnswer("dialog", std::to_wstring(IDOK));
    fill->AddFilesDialog(kPlaylistItemFile, false, true);
    ASSERT_TRUE(WaitForJob());
    ASSERT_EQ(env.ActivePaths(), std::vector<std::wstring>{a});
    EXPECT_EQ(env.Manager()->GetItemAt(0, nullptr)->GetTech("3d", ""), "3");
    EXPECT_EQ(env.settings->ints[L"Playback\\Last3dOpenLayout"], 3);

    uiscript::PushAnswer("file", a);
    uiscript::PushAnswer("dialog", std::to_wstring(IDCANCEL));
    fill->AddFilesDialog(kPlaylistItemFile, false, true);
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(env.Manager()->GetItemCount(), 1);
    EXPECT_FALSE(uiscript::TakeAnswer("dialog"));
    uiscript::Reset();
}

}  // namespace
