// The program plays the track the user picks: started with three clips, Play on the second row
// plays it through the registered file player, the list marks it, the Playback menu lists the
// audio streams of a two-audio file and switches them, and the list plays on to its end. The
// graph plays into the main window's video frame; the sound goes nowhere.

#include "tests/ui/road_session.h"

#include "ui/main/c_toolbar_dlg.h"

#include "app/i_zo_multi_language.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_playback_volume.h"
#include "app/i_zo_player_frame.h"
#include "app/text_convert.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "player/dshow_player_wrapper_file.h"
#include "tests/support/child_process.h"
#include "tests/support/real_input.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_media.h"
#include "tests/ui/toolbar_clicks.h"
#include "ui/command_line_request.h"
#include "ui/command_line_start.h"
#include "ui/main/c_toolbar_dlg.h"
#include "ui/player/c_player_dlg.h"
#include "ui/player/c_progress_dlg.h"
#include "ui/player/player_logic.h"
#include "ui/shared/command_ids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>
#include <QWidget>
#include <fstream>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class PlaybackRoadTest : public ::testing::Test {
protected:
    PlaybackRoadTest() {
        RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER));
        // A one-second clip may play and end between two looks: each start is recorded as it
        // happens, with the mark the list shows then (the state came just before, and the
        // marker's slots run before this one).
        started_ = Playback()->ConnectItemStarted(
            [this](const std::shared_ptr<PlaylistItem>&, const ULONG& id) {
                for (int row = 0; id != 0 && row < 3; ++row)
                    if (IdAt(row) == id) starts_.push_back({id, RowImage(row)});
            },
            boost::signals2::at_back);
    }
    ~PlaybackRoadTest() override {
        Playback()->Stop();
        session_.Pump();
    }

    static std::shared_ptr<IZoPlayback> Playback() { return GetComponent<IZoPlayback>(); }
    std::wstring Place(const char* clip, const char* name) {
        fs::copy_file(test::Media::Get(clip), dir_.path() / name);
        return WideFromPath(dir_.path() / name);
    }
    PlaylistItemId IdAt(int row) {
        PlaylistItemId id = 0;
        session_.Playlists()->GetItemAt(row, &id);
        return id;
    }
    ULONG PlayingId() {
        ULONG id = 0;
        Playback()->GetCurrentItem(&id);
        return id;
    }
    void PumpUntil(const std::function<bool()>& done) {
        test::WaitUntil(done, [this] {
            session_.Pump();
            Sleep(5);
        });
        ASSERT_TRUE(done());
    }
    // The state image the track list shows on a row (0 playing, 1 paused, 2 stopped), -1 for none.
    int RowImage(int row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = -1;
        SendMessageW(session_.TrackList(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }
    // The lines of the Playback menu's Audio sub-menu as the user opens it from the menu bar (which
    // brings the marks up to date first), as ids, and the one with the radio mark.
    std::vector<UINT> AudioLines(UINT* marked) {
        std::vector<UINT> ids;
        HMENU audio = GetSubMenu(GetSubMenu(GetMenu(session_.Dispatch()), 1), 0);
        SendMessageW(session_.Window().GetMainLogic()->GetBar()->GetCommandBar().m_hWnd,
                     WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(audio), 0);
        for (int i = 0; i < GetMenuItemCount(audio); ++i) {
            const UINT id = GetMenuItemID(audio, i);
            if (id < kAudioFirst || id >= kAudioSeparator) continue;
            ids.push_back(id);
            if (GetMenuState(audio, id, MF_BYCOMMAND) & MF_CHECKED) *marked = id;
        }
        return ids;
    }

    // The lines of Playback > Chapters as the user sees them when the menu opens.
    std::vector<std::wstring> ChapterLines() {
        std::vector<std::wstring> lines;
        HMENU chapters = GetSubMenu(GetSubMenu(GetMenu(session_.Dispatch()), 1), 2);
        SendMessageW(session_.Window().GetMainLogic()->GetBar()->GetCommandBar().m_hWnd,
                     WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(chapters), 0);
        for (int i = 0; i < GetMenuItemCount(chapters); ++i) {
            const UINT id = GetMenuItemID(chapters, i);
            if (id < kChapterFirst || id >= kChapterSeparator) continue;
            wchar_t text[64] = {};
            GetMenuStringW(chapters, id, text, 64, MF_BYCOMMAND);
            lines.emplace_back(text);
        }
        return lines;
    }
    // The id of the Language menu's item for the language of that code, 0 when none.
    static UINT LanguageCommand(const wchar_t* code) {
        const auto& languages = GetComponent<IZoMultiLanguage>()->GetLanguages();
        for (std::size_t i = 0; i < languages.size(); ++i)
            if (languages[i].code == code) return ID_LANGUAGE_FIRST + static_cast<UINT>(i);
        return 0;
    }
    // The playback buttons of the main window's player panel.
    HWND PlayerToolbar() {
        return test::ToolbarOf(session_.Window().GetMainLogic()->GetPlayerPanel());
    }
    // The video window shows a picture: it is no longer all black.
    static bool ShowsPicture() {
        HWND video = GetComponent<IZoPlayerFrame>()->GetWindow();
        if (!video) return false;
        const QImage shot = qtview::WidgetOf(video)->grab().toImage();
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (qGray(shot.pixel(x, y)) > 16) return true;
        return false;
    }
    static std::wstring MenuTextAt(HMENU menu, int position) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        return text;
    }
    // A copy of a clip with two chapters that have no titles.
    std::wstring PlaceUntitledChapters(const char* name) {
        const fs::path marks = dir_.path() / "marks.txt";
        std::ofstream(marks) << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\n"
                                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\n";
        const fs::path out = dir_.path() / name;
        const pid_t ffmpeg = test::StartProgram(
            "/usr/bin/env",
            {"ffmpeg", "-v", "error", "-y", "-i", test::Media::Get("mp4_h264_aac").string(), "-f",
             "ffmetadata", "-i", marks.string(), "-map", "0", "-map_chapters", "1", "-c", "copy",
             out.string()},
            {});
        EXPECT_TRUE(test::WaitSucceeded(ffmpeg));
        return WideFromPath(out);
    }

    struct Start {
        ULONG id;
        int rowImage;
    };
    // The image the list showed on the row of the item that started playing, -1 when not seen.
    int StartedWithImage(ULONG id) {
        for (const Start& start : starts_)
            if (start.id == id) return start.rowImage;
        return -1;
    }
    bool Started(ULONG id) {
        return std::any_of(starts_.begin(), starts_.end(),
                           [id](const Start& s) { return s.id == id; });
    }

    std::vector<Start> starts_;
    boost::signals2::scoped_connection started_;
    test::ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/reelsmith-tests"};
    test::TempDir dir_;
    // The language libraries are offered, so that the test of the chapters can switch to German.
    test::RoadSession session_{Utf8ToWide(LANGUAGE_LIBRARIES)};
};

TEST_F(PlaybackRoadTest, PlayOnAPickedRowPlaysItThroughTheFilePlayerAndTheListPlaysOn) {
    const std::vector<std::wstring> files{Place("mp4_h264_aac", "first.mp4"),
                                          Place("mkv_h264_2audio_sub", "two.mkv"),
                                          Place("webm_vp8_vorbis", "third.webm")};
    ApplyCommandLineStart(GetProgramMgr(), ParseCommandLine({L"reelsmith", L"--convert-files",
                                                             files[0], files[1], files[2]}));
    session_.WaitForTracks(3);

    // The user picks the second row (the list takes the focus in its next message) and plays it.
    LVITEMW pick{};
    pick.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    pick.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(session_.TrackList(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&pick));
    session_.Pump();
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_PLAY_SELECTED, 0);
    PumpUntil([&] { return Started(IdAt(1)); });
    EXPECT_EQ(StartedWithImage(IdAt(1)), 0);
    EXPECT_EQ(GetComponent<IZoPlayerFrame>()->GetVideoSize().cx, 178);
    // The preview shows the picture.
    ASSERT_TRUE(GetComponent<IZoPlayerFrame>()->GetWindow());
    PumpUntil(ShowsPicture);

    // Its two audio streams are lines of Playback > Audio; choosing the second switches to it.
    UINT marked = 0;
    ASSERT_EQ(AudioLines(&marked), (std::vector<UINT>{kAudioFirst, kAudioFirst + 1}));
    EXPECT_EQ(marked, kAudioFirst);
    SendMessageW(session_.Dispatch(), WM_COMMAND, kAudioFirst + 1, 0);
    marked = 0;
    AudioLines(&marked);
    EXPECT_EQ(marked, kAudioFirst + 1);

    // At its end the third track plays, and after that the player rests.
    PumpUntil([&] { return Started(IdAt(2)); });
    EXPECT_EQ(StartedWithImage(IdAt(2)), 0);
    PumpUntil([&] { return Playback()->GetState() == ZoPlayerState::Stopped && PlayingId() == 0; });
    UINT none = 0;
    EXPECT_TRUE(AudioLines(&none).empty());
}

// A track that cannot be played says so: a deleted file and a damaged one each show why in the
// main window's status text, with the file's name, for the second before the next track, and the
// log window keeps the line with the whole path.
TEST_F(PlaybackRoadTest, ATrackThatCannotBePlayedSaysWhyInTheStatusTextAndTheLog) {
    const std::vector<std::wstring> files{Place("mp4_h264_aac", "gone.mp4"),
                                          Place("mp4_h264_aac", "broken.mp4")};
    ApplyCommandLineStart(GetProgramMgr(),
                          ParseCommandLine({L"reelsmith", L"--convert-files", files[0], files[1]}));
    session_.WaitForTracks(2);
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_SHOW_LOG, 0);
    fs::remove(dir_.path() / "gone.mp4");
    {
        std::ofstream damaged(dir_.path() / "broken.mp4", std::ios::binary | std::ios::trunc);
        damaged << std::string(8192, '\x5a');
    }

    auto status = [&] {
        wchar_t text[256] = {};
        GetDlgItemTextW(session_.MainDialog(), MainLogic::kStatusText, text, 256);
        return std::wstring(text);
    };
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_PLAY, 0);
    PumpUntil([&] { return status() == L"Cannot find a file: gone.mp4"; });
    PumpUntil([&] { return status() == L"Cannot find decoder for a file: broken.mp4"; });
    // After its second the playback rests, the message gone: every track of the list failed.
    PumpUntil([&] { return status().find(L"Cannot") == std::wstring::npos; });
    EXPECT_EQ(Playback()->GetState(), ZoPlayerState::Stopped);

    const std::wstring log = session_.LogText();
    EXPECT_NE(log.find(L"Cannot find a file: " + files[0] + L"\r\n"), std::wstring::npos)
        << WideToUtf8(log);
    EXPECT_NE(log.find(L"Cannot find decoder for a file: " + files[1] + L"\r\n"),
              std::wstring::npos)
        << WideToUtf8(log);
}

}  // namespace

TEST_F(PlaybackRoadTest, ChaptersAreListedByTitleOrNumberAndFollowTheLanguageAtOnce) {
    const std::wstring titled = Place("mkv_h264_2audio_sub", "titled.mkv");
    const std::wstring untitled = PlaceUntitledChapters("untitled.mkv");
    ApplyCommandLineStart(GetProgramMgr(),
                          ParseCommandLine({L"reelsmith", L"--convert-files", titled, untitled}));
    session_.WaitForTracks(2);
    auto play = [&](int row) {
        session_.Playlists()->SetPlayingItem(session_.Playlists()->GetActivePlaylistId(),
                                             IdAt(row));
        Playback()->Play();
        ASSERT_EQ(Playback()->GetState(), ZoPlayerState::Playing);
        // Paused, no position report refills a menu: what it shows came with the events under test.
        Playback()->TogglePause();
    };

    // Listed as soon as the file plays; an untitled chapter by its number.
    play(1);
    EXPECT_EQ(ChapterLines(), (std::vector<std::wstring>{L"Chapter 1", L"Chapter 2"}));
    Playback()->Stop();
    EXPECT_TRUE(ChapterLines().empty());
    play(0);
    EXPECT_EQ(ChapterLines(), (std::vector<std::wstring>{L"Opening", L"Closing"}));

    UINT marked = 0;
    EXPECT_EQ(AudioLines(&marked), (std::vector<UINT>{kAudioFirst, kAudioFirst + 1}));

    // The user switches to German from the Language menu. The new main window brings a new video
    // window, so the preview of the old one has ended: the new menu lists nothing of it.
    const UINT german = LanguageCommand(L"de");
    ASSERT_NE(german, 0u);
    SendMessageW(session_.MainDialog(), WM_COMMAND, german, 0);
    ASSERT_EQ(MenuTextAt(GetMenu(session_.Dispatch()), 1), L"&Wiedergabe");
    EXPECT_TRUE(ChapterLines().empty());
    EXPECT_TRUE(AudioLines(&marked).empty());

    // Played again, the lines are there at once, an untitled chapter named in German.
    session_.Pump();
    Playback()->Stop();
    play(0);
    EXPECT_EQ(ChapterLines(), (std::vector<std::wstring>{L"Opening", L"Closing"}));
    EXPECT_EQ(AudioLines(&marked), (std::vector<UINT>{kAudioFirst, kAudioFirst + 1}));
    Playback()->Stop();
    play(1);
    EXPECT_EQ(ChapterLines(), (std::vector<std::wstring>{L"Kapitel 1", L"Kapitel 2"}));
}

// A user without a mouse works the player while a clip plays: Tab reaches the playback buttons,
// whose arrows and Enter pause; the seek bar, whose keys seek; and the volume bar, whose keys set
// the volume.
TEST_F(PlaybackRoadTest, TheKeyboardReachesThePlayersButtonsAndBars) {
    const std::wstring clip = Place("mp4_h264_aac_30s", "long.mp4");
    ApplyCommandLineStart(GetProgramMgr(),
                          ParseCommandLine({L"reelsmith", L"--convert-files", clip}));
    session_.WaitForTracks(1);
    session_.Playlists()->SetPlayingItem(session_.Playlists()->GetActivePlaylistId(), IdAt(0));
    Playback()->Play();
    const MainLogic* main = session_.Window().GetMainLogic();
    HWND seek = GetDlgItem(main->GetSeekBar(), CProgressDlg::kSeekBar);
    HWND volumeBar = GetDlgItem(main->GetPlayerPanel(), PlayerLogic::kVolumeBar);
    HWND toolbar = PlayerToolbar();
    ASSERT_TRUE(seek && volumeBar && toolbar);
    PumpUntil([&] { return Playback()->GetDuration() > 0 && IsWindowEnabled(seek); });

    const auto press = [&](Qt::Key key) {
        test::PressKey(qtview::WidgetOf(GetFocus()), key);
        session_.Pump();
    };
    const auto tabTo = [&](HWND target) {
        for (int i = 0; i < 60 && GetFocus() != target; ++i) press(Qt::Key_Tab);
        return GetFocus() == target;
    };
    const auto hot = [&] { return SendMessageW(toolbar, TB_GETHOTITEM, 0, 0); };
    const auto indexOf = [&](UINT id) { return SendMessageW(toolbar, TB_COMMANDTOINDEX, id, 0); };

    SetFocus(session_.TrackList());
    ASSERT_TRUE(tabTo(toolbar));
    for (int i = 0; i < 8 && hot() != indexOf(ID_PAUSE); ++i) press(Qt::Key_Right);
    ASSERT_EQ(hot(), indexOf(ID_PAUSE));
    press(Qt::Key_Return);
    PumpUntil([&] { return Playback()->GetState() == ZoPlayerState::Paused; });
    // Play takes Pause's place under the keyboard.
    EXPECT_EQ(hot(), indexOf(ID_PLAY));

    // Round to the seek bar, which follows the volume bar and the buttons.
    ASSERT_TRUE(tabTo(seek));
    const LRESULT thumb = SendMessageW(seek, TBM_GETPOS, 0, 0);
    press(Qt::Key_PageDown);
    // Once the player reports the seek, the bar shows its position, which may round a step down.
    EXPECT_NEAR(SendMessageW(seek, TBM_GETPOS, 0, 0), thumb + 200, 1);
    const float duration = Playback()->GetDuration();
    const float target = static_cast<float>(thumb + 200) / 1000.0f * duration;
    PumpUntil([&] { return std::abs(Playback()->GetPosition() - target) < 0.1f; });
    EXPECT_EQ(Playback()->GetState(), ZoPlayerState::Paused);

    press(Qt::Key_Tab);
    ASSERT_EQ(GetFocus(), volumeBar);
    auto volume = GetComponent<IZoPlaybackVolume>();
    volume->SetVolume(50);
    press(Qt::Key_Down);
    EXPECT_EQ(volume->GetVolume(), 51);
    press(Qt::Key_PageUp);
    EXPECT_EQ(volume->GetVolume(), 31);
    press(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), toolbar);
}

// A language chosen from the menu while a clip plays makes the main window anew, and with it the
// video window, where the preview ends. The player then shows it stopped, as after Stop, and Play
// on its toolbar plays the clip again in the new window; so both ways, to German and back (or the
// other way round).
TEST_F(PlaybackRoadTest, PlayOnTheToolbarPlaysAgainAfterALanguageChosenDuringPlayback) {
    const std::wstring clip = Place("mp4_h264_aac_30s", "long.mp4");
    ApplyCommandLineStart(GetProgramMgr(),
                          ParseCommandLine({L"reelsmith", L"--convert-files", clip}));
    session_.WaitForTracks(1);
    const auto pressPlay = [&] {
        HWND toolbar = PlayerToolbar();
        ASSERT_TRUE(toolbar);
        EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_STOP, 0));
        ASSERT_FALSE(SendMessageW(toolbar, TB_ISBUTTONHIDDEN, ID_PLAY, 0));
        ASSERT_TRUE(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_PLAY, 0));
        test::ClickToolbarButton(toolbar, ID_PLAY);
        PumpUntil([&] {
            return Playback()->GetState() == ZoPlayerState::Playing &&
                   Playback()->GetPosition() > 0.5f;
        });
        if (HasFatalFailure()) return;
        PumpUntil(ShowsPicture);
        EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONENABLED, ID_STOP, 0));
    };
    pressPlay();
    // The language the program runs in may be either (the settings outlive a session): the other
    // one first, then back.
    const std::wstring first = GetComponent<IZoMultiLanguage>()->GetCurrentLanguage().code;
    for (const std::wstring& code : {std::wstring(first == L"de" ? L"en" : L"de"), first}) {
        if (HasFatalFailure()) return;
        SCOPED_TRACE(WideToUtf8(code));
        const UINT language = LanguageCommand(code.c_str());
        ASSERT_NE(language, 0u);
        SendMessageW(session_.MainDialog(), WM_COMMAND, language, 0);
        session_.Pump();
        ASSERT_EQ(GetComponent<IZoMultiLanguage>()->GetCurrentLanguage().code, code);
        EXPECT_EQ(Playback()->GetState(), ZoPlayerState::Stopped);
        pressPlay();
    }
}
