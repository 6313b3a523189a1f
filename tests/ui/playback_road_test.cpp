// The program plays the track a person picks: started with three clips, Play on the second row
// plays it through the registered file player, the list marks it, the Playback menu lists the
// audio streams of a two-audio file and switches them, and the list plays on to its end. The
// graph plays into the main window's video frame; the sound goes nowhere.

#include "tests/ui/road_session.h"

#include "ui/main/c_toolbar_dlg.h"

#include "app/text_convert.h"
#include "platform/graph/filter_library_registration.h"
#include "platform/qt_view.h"
#include "platform/win_menu.h"
#include "player/dshow_player_wrapper_file.h"
#include "player/i_zo_playback.h"
#include "player/i_zo_player_frame.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_media.h"
#include "ui/command_line_request.h"
#include "ui/command_line_start.h"
#include "ui/main/c_toolbar_dlg.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class PlaybackRoadTest : public ::testing::Test {
protected:
    PlaybackRoadTest() {
        RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER));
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
    // The lines of the Playback menu's Audio sub-menu as a person opens it from the menu bar (which
    // brings the marks up to date first), as ids, and the one with the radio mark.
    std::vector<UINT> AudioLines(UINT* marked) {
        std::vector<UINT> ids;
        HMENU audio = GetSubMenu(GetSubMenu(GetMenu(session_.Dispatch()), 1), 0);
        SendMessageW(session_.Window().GetMainLogic()->GetBar()->GetCommandBar().m_hWnd, WM_INITMENUPOPUP,
                     reinterpret_cast<WPARAM>(audio), 0);
        for (int i = 0; i < GetMenuItemCount(audio); ++i) {
            const UINT id = GetMenuItemID(audio, i);
            if (id < kAudioFirst || id >= kAudioSeparator) continue;
            ids.push_back(id);
            if (GetMenuState(audio, id, MF_BYCOMMAND) & MF_CHECKED) *marked = id;
        }
        return ids;
    }

    test::ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/reelsmith-tests"};
    test::TempDir dir_;
    test::RoadSession session_;
};

TEST_F(PlaybackRoadTest, PlayOnAPickedRowPlaysItThroughTheFilePlayerAndTheListPlaysOn) {
    const std::vector<std::wstring> files{Place("mp4_h264_aac", "first.mp4"), Place("mkv_h264_2audio_sub", "two.mkv"),
                                          Place("webm_vp8_vorbis", "third.webm")};
    ApplyCommandLineStart(GetProgramMgr(),
                          ParseCommandLine({L"reelsmith", L"--convert-files", files[0], files[1], files[2]}));
    session_.WaitForTracks(3);

    // The person picks the second row (the list takes the focus in its next message) and plays it.
    LVITEMW pick{};
    pick.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    pick.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(session_.TrackList(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&pick));
    session_.Pump();
    SendMessageW(session_.Dispatch(), WM_COMMAND, ID_PLAY_SELECTED, 0);
    PumpUntil([&] { return Playback()->GetState() == ZoPlayerState::Playing && PlayingId() == IdAt(1); });
    EXPECT_EQ(RowImage(1), 0);
    EXPECT_EQ(GetComponent<IZoPlayerFrame>()->GetVideoSize().cx, 178);
    // The preview shows the picture: the video window is no longer all black.
    HWND video = GetComponent<IZoPlayerFrame>()->GetWindow();
    ASSERT_TRUE(video);
    PumpUntil([&] {
        const QImage shot = qtview::WidgetOf(video)->grab().toImage();
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                if (qGray(shot.pixel(x, y)) > 16) return true;
        return false;
    });

    // Its two audio streams are lines of Playback > Audio; choosing the second switches to it.
    UINT marked = 0;
    ASSERT_EQ(AudioLines(&marked), (std::vector<UINT>{kAudioFirst, kAudioFirst + 1}));
    EXPECT_EQ(marked, kAudioFirst);
    SendMessageW(session_.Dispatch(), WM_COMMAND, kAudioFirst + 1, 0);
    marked = 0;
    AudioLines(&marked);
    EXPECT_EQ(marked, kAudioFirst + 1);

    // At its end the third track plays, and after that the player rests.
    PumpUntil([&] { return PlayingId() == IdAt(2); });
    EXPECT_EQ(RowImage(2), 0);
    PumpUntil([&] { return Playback()->GetState() == ZoPlayerState::Stopped && PlayingId() == 0; });
    UINT none = 0;
    EXPECT_TRUE(AudioLines(&none).empty());
}

}  // namespace
