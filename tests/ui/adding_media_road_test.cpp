// Add Files and Add Directory on folders as users have them: names in any script, names in a
// legacy encoding that are not valid UTF-8, and entries that are no regular files. The program
// runs in the "C" locale, as it does when started.

#include "tests/ui/road_session.h"

#include "app/i_zo_multi_language.h"
#include "app/text_convert.h"
#include "platform/display/qt_view.h"
#include "platform/wide_path.h"
#include "tests/support/held_fifo.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "tests/ui/held_probe.h"
#include "ui/track_list/playlist_fill_dlg.h"
#include "ui/track_list/zo_playlist_fill.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <set>

namespace {

namespace fs = std::filesystem;

// The "C" locale for C and C++ alike while the test runs.
class ClassicLocale {
public:
    ClassicLocale() : previous_(std::locale::global(std::locale::classic())) {
        std::setlocale(LC_ALL, "C");
    }
    ~ClassicLocale() {
        std::locale::global(previous_);
        std::setlocale(LC_ALL, previous_.name().c_str());
    }

private:
    std::locale previous_;
};

class AddingMediaRoadTest : public ::testing::Test {
protected:
    // languages: the folder of the language libraries to offer, none when empty.
    explicit AddingMediaRoadTest(const std::wstring& languages = {}) : session_(languages) {
        fs::create_directories(folder_);
        fs::copy_file(test::Media::Get("ts_mpeg2_mp2"), folder_ / kUnicodeName);
        fs::copy_file(test::Media::Get("avi_mpeg4_mp3"), folder_ / kLatin1Name);
    }

    // The paths of the list's tracks as stored bytes, and the names its rows show.
    std::vector<std::string> OrderedTrackPaths() const {
        std::vector<std::string> paths;
        auto playlists = session_.Playlists();
        for (std::int32_t i = 0; i < playlists->GetItemCount(); ++i) {
            std::wstring path;
            playlists->GetItemAt(i, nullptr)->GetMeta(MetaType::ItemPath, path);
            paths.push_back(WideToUtf8(path));
        }
        return paths;
    }
    std::set<std::string> TrackPaths() const {
        const std::vector<std::string> paths = OrderedTrackPaths();
        return {paths.begin(), paths.end()};
    }
    std::set<std::wstring> RowNames() const {
        std::set<std::wstring> names;
        const auto rows = static_cast<int>(
            SendMessageW(session_.TrackList(), LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row)
            names.insert(test::RoadSession::Cell(session_.TrackList(), row, 1));
        return names;
    }

    // A folder of count links to one clip, made in an order that is not their names' order.
    fs::path ManyClips(const std::string& name, int count) const {
        const fs::path folder = dir_.path() / name;
        fs::create_directories(folder);
        for (int i = count - 1; i >= 0; --i) {
            const int number = (i * 7 + 1) % count;  // every number once, out of order
            fs::create_symlink(test::Media::Get("mp4_h264_aac"),
                               folder / (name + "_" + std::to_string(1000 + number) + ".mp4"));
        }
        return folder;
    }
    std::shared_ptr<ZoPlaylistFill> Fill() const {
        return std::dynamic_pointer_cast<ZoPlaylistFill>(GetComponent<IZoPlaylistFill>());
    }
    // One step of a wait: the program's messages, then a short rest.
    auto Pump() {
        return [this] {
            session_.Pump();
            Sleep(5);
        };
    }

    static constexpr const char* kUnicodeName =
        "\xC3\x9Cn\xC3\xAF"
        "c\xC3\xB8"
        "d\xC3\xA9 clip \xE2\x98\x83.mpg";
    static constexpr const char* kLatin1Name = "caf\xE9.avi";  // ISO-8859-1: not valid UTF-8

    ClassicLocale locale_;
    test::TempDir dir_;
    // The chosen folder's own name is not ASCII either.
    fs::path folder_ = dir_.path() / "F\xC3\xB6lder";
    test::RoadSession session_;
};

TEST_F(AddingMediaRoadTest, NamesInAnyEncodingBecomeTracksAndConvert) {
    session_.AddDirectory(folder_, 2);
    const std::set<std::string> expected = {(folder_ / kUnicodeName).string(),
                                            (folder_ / kLatin1Name).string()};
    EXPECT_EQ(TrackPaths(), expected);
    // The row shows the name as it reads; the byte outside UTF-8 shows as the character it escapes
    // to.
    EXPECT_EQ(RowNames(), (std::set<std::wstring>{L"\u00DCn\u00EFc\u00F8d\u00E9 clip \u2603",
                                                  Utf8ToWide("caf\xE9")}));

    // The same files chosen with Add Files are added again.
    session_.AddFiles({folder_ / kUnicodeName, folder_ / kLatin1Name}, 4);

    // Converted, each output carries its source's name, byte for byte.
    const fs::path out = dir_.path() / "out \xE2\x98\x83";
    session_.SendOutputsTo(out);
    session_.Playlists()->ClearActivePlaylist();
    session_.AddDirectory(folder_, 2);
    ASSERT_TRUE(session_.UsePreset("MP4"));
    session_.ConvertAll();
    EXPECT_EQ(test::FileNames(out),
              (std::vector<std::string>{"caf\xE9.mp4", std::string(kUnicodeName, 20) + ".mp4"}));
}

TEST_F(AddingMediaRoadTest, AFifoUnderAVideoNameIsNoTrackAndNeverHoldsTheProgram) {
    test::HeldFifo fifo(folder_ / "x.mp4");
    session_.AddDirectory(folder_, 2);
    EXPECT_EQ(TrackPaths().count(fifo.path().string()), 0u);
    session_.AddFiles({fifo.path(), folder_ / kLatin1Name}, 3);
    EXPECT_EQ(TrackPaths().count(fifo.path().string()), 0u);
    EXPECT_FALSE(fifo.WasReleased()) << "the FIFO held the main thread until the test let it go";
}

// A folder of many clips is probed on the adding worker: the command comes back at once, the
// adding dialog shows what it found so far, and a click on its Cancel adds nothing. The third probe
// is held, so the job outlasts the dialog's show delay however fast the clips are probed.
TEST_F(AddingMediaRoadTest, AFolderOfManyClipsIsProbedBehindTheAddingDialogWhoseCancelAddsNothing) {
    const fs::path many = ManyClips("many", 300);
    test::HeldProbe held(3);
    uiscript::PushAnswer("folder", WideFromPath(many));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
    auto fill = Fill();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->IsBusy());
    EXPECT_EQ(session_.Playlists()->GetItemCount(), 0);

    // The dialog tells the two clips found before the held one, the second by its path.
    const std::wstring found = L"(#2) " + WideFromPath(many / "many_1001.mp4");
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            PlaylistFillDlg* job = fill->GetDialog();
            dialog = job ? job->GetHwnd() : nullptr;
            return held.Entered() && dialog && IsWindowVisible(dialog) &&
                   job->GetProgressText() == found;
        },
        Pump()))
        << (fill->GetDialog() ? WideToUtf8(fill->GetDialog()->GetProgressText()) : "no dialog");
    test::Click(qtview::WidgetOf(GetDlgItem(dialog, IDCANCEL)));
    held.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !fill->HasRunningWork(); }, Pump()));
    session_.Pump();
    EXPECT_FALSE(fill->IsBusy());
    EXPECT_EQ(session_.Playlists()->GetItemCount(), 0);
    EXPECT_FALSE(held.HeldTooLong());
}

// Cancel and Esc act while the probed clips are being added, which goes on in steps with the
// message loop turning between them: the clips already in the list stay, and no further one comes.
// Each step adds one clip here, so that the cancel falls in the middle however fast the machine;
// the third probe is held until the dialog shows, as it does for a large folder.
TEST_F(AddingMediaRoadTest, CancelWhileTheClipsAreAddedAddsNothingMore) {
    const fs::path many = ManyClips("many", 30);
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        session_.Playlists()->ClearActivePlaylist();
        session_.Pump();
        auto fill = Fill();
        ASSERT_TRUE(fill);
        fill->SetHandOverStep(std::chrono::milliseconds(0));
        test::HeldProbe held(3);
        uiscript::PushAnswer("folder", WideFromPath(many));
        SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
        ASSERT_TRUE(fill->GetDialog());
        const HWND dialog = fill->GetDialog()->GetHwnd();
        ASSERT_TRUE(
            test::WaitUntil([&] { return held.Entered() && IsWindowVisible(dialog); }, Pump()));
        held.Release();
        // One message at a time, until the first clips are in.
        ASSERT_TRUE(test::WaitUntil([&] { return session_.Playlists()->GetItemCount() >= 3; },
                                    [this] {
                                        if (!session_.PumpOne()) Sleep(1);
                                    }));
        ASSERT_TRUE(IsWindow(dialog)) << "the clips were added in one go";
        // The key comes as a message, and messages go before the next step's timer.
        const int before = session_.Playlists()->GetItemCount();
        ASSERT_LT(before, 30);
        if (byEsc) test::PressKey(qtview::WidgetOf(dialog), Qt::Key_Escape);
        else test::Click(qtview::WidgetOf(GetDlgItem(dialog, IDCANCEL)));
        ASSERT_TRUE(test::WaitUntil([&] { return !IsWindow(dialog); }, Pump()));
        ASSERT_TRUE(
            test::WaitUntil([&] { return !fill->IsBusy() && !fill->HasRunningWork(); }, Pump()));
        session_.Pump();
        const int kept = session_.Playlists()->GetItemCount();
        EXPECT_EQ(kept, before);
        EXPECT_EQ(
            session_.SourceStatusLine().rfind(L"Total tracks: " + std::to_wstring(kept) + L" (", 0),
            0u)
            << WideToUtf8(session_.SourceStatusLine());
        EXPECT_FALSE(held.HeldTooLong());
    }
}

// Add Directory and Add Files while an adding job runs: the choosers still ask, and what was chosen
// there is added once the running job has ended, in the order chosen, each folder in name order.
TEST_F(AddingMediaRoadTest, WhatIsChosenWhileAnAddingJobRunsIsAddedAfterIt) {
    const fs::path first = ManyClips("first", 3);
    const fs::path second = ManyClips("second", 2);
    test::HeldProbe held(2);
    uiscript::PushAnswer("folder", WideFromPath(first));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
    auto fill = Fill();
    ASSERT_TRUE(fill);
    ASSERT_TRUE(test::WaitUntil([&] { return held.Entered(); }, Pump()));

    uiscript::PushAnswer("folder", WideFromPath(second));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
    EXPECT_FALSE(uiscript::TakeAnswer("folder")) << "the chooser was not shown";
    const fs::path file = folder_ / kLatin1Name;
    uiscript::PushAnswer("file", WideFromPath(file));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_FILES, 0);
    EXPECT_FALSE(uiscript::TakeAnswer("file")) << "the chooser was not shown";
    EXPECT_TRUE(fill->IsBusy());
    EXPECT_EQ(session_.Playlists()->GetItemCount(), 0);

    held.Release();
    ASSERT_TRUE(
        test::WaitUntil([&] { return !fill->IsBusy() && !fill->HasRunningWork(); }, Pump()));
    session_.Pump();
    std::vector<std::string> expected;
    for (const fs::path& folder : {first, second}) {
        for (const std::string& name : test::FileNames(folder))
            expected.push_back((folder / name).string());
    }
    expected.push_back(file.string());
    EXPECT_EQ(OrderedTrackPaths(), expected);
    EXPECT_FALSE(held.HeldTooLong());
}

// The program with its language libraries, so that the user can choose another language.
class AddingMediaLanguageRoadTest : public AddingMediaRoadTest {
protected:
    AddingMediaLanguageRoadTest() : AddingMediaRoadTest(Utf8ToWide(LANGUAGE_LIBRARIES)) {}

    // The Language menu's item for the language of that code, 0 when none.
    static UINT LanguageCommand(const std::wstring& code) {
        const auto& languages = GetComponent<IZoMultiLanguage>()->GetLanguages();
        for (std::size_t i = 0; i < languages.size(); ++i)
            if (languages[i].code == code) return ID_LANGUAGE_FIRST + static_cast<UINT>(i);
        return 0;
    }
    // Whether window is owned by, or lies within, over.
    static bool IsOver(HWND window, HWND over) {
        for (HWND up = GetParent(window); up; up = GetParent(up))
            if (up == over) return true;
        return false;
    }
};

// A language chosen while a folder is still being probed makes the main window anew, and the adding
// dialog goes with the old one. The job goes on: its dialog comes back over the new window, in the
// new language, and every clip arrives once, in name order, followed by the folder chosen while it
// ran. The third probe is held until the language has changed, so the switch falls before the
// hand-over.
TEST_F(AddingMediaLanguageRoadTest, AFolderBeingProbedAsTheLanguageChangesArrivesWhole) {
    const fs::path first = ManyClips("first", 30);
    const fs::path second = ManyClips("second", 3);
    auto fill = Fill();
    ASSERT_TRUE(fill);
    test::HeldProbe held(3);
    uiscript::PushAnswer("folder", WideFromPath(first));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
    ASSERT_TRUE(fill->GetDialog());
    const HWND shown = fill->GetDialog()->GetHwnd();
    ASSERT_TRUE(test::WaitUntil([&] { return held.Entered() && IsWindowVisible(shown); }, Pump()));
    uiscript::PushAnswer("folder", WideFromPath(second));
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_ADD_DIRECTORY, 0);
    ASSERT_FALSE(uiscript::TakeAnswer("folder")) << "the chooser was not shown";

    // The language the program starts in may be either: the other one.
    const std::wstring code = GetComponent<IZoMultiLanguage>()->GetCurrentLanguage().code == L"de"
                                  ? L"en"
                                  : L"de";
    const HWND oldMain = session_.MainDialog();
    const UINT language = LanguageCommand(code);
    ASSERT_NE(language, 0u);
    SendMessageW(oldMain, WM_COMMAND, language, 0);
    ASSERT_EQ(GetComponent<IZoMultiLanguage>()->GetCurrentLanguage().code, code);
    ASSERT_NE(session_.MainDialog(), oldMain);
    EXPECT_FALSE(IsWindow(shown));

    ASSERT_TRUE(fill->IsBusy());
    ASSERT_TRUE(fill->GetDialog());
    const HWND again = fill->GetDialog()->GetHwnd();
    ASSERT_TRUE(IsWindow(again)) << "the dialog did not come back";
    EXPECT_TRUE(IsOver(again, session_.MainDialog()));
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowVisible(again); }, Pump()));
    EXPECT_EQ(test::RoadSession::Text(again),
              code == L"de" ? L"Dateien werden hinzugef\u00fcgt..." : L"Adding in progress...");

    held.Release();
    ASSERT_TRUE(
        test::WaitUntil([&] { return !fill->IsBusy() && !fill->HasRunningWork(); }, Pump()));
    session_.Pump();
    EXPECT_FALSE(IsWindow(again));
    std::vector<std::string> expected;
    for (const fs::path& folder : {first, second}) {
        for (const std::string& name : test::FileNames(folder))
            expected.push_back((folder / name).string());
    }
    EXPECT_EQ(OrderedTrackPaths(), expected);
    EXPECT_FALSE(held.HeldTooLong());
}

}  // namespace
