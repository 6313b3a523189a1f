// The main-window behaviour component in the running program: made at the start, without any
// window asking for it, it keeps the computer and the display awake while a video plays, keeps the
// main window on top while playing when asked to, and listens to the keyboard.

#include "tests/ui/road_session.h"

#include "app/i_zo_playback.h"
#include "app/i_zo_program_window.h"
#include "app/text_convert.h"
#include "app/windows_hook_mux.h"
#include "platform/display/power_request.h"
#include "platform/display/qt_view.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "tests/support/real_input.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The flags of the keep-awake request in force (a call without ES_CONTINUOUS changes nothing).
EXECUTION_STATE Requested() { return SetThreadExecutionState(0); }

bool Topmost(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class ProgramWindowRoadTest : public ::testing::Test {
protected:
    ProgramWindowRoadTest() { RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER)); }
    ~ProgramWindowRoadTest() override {
        Playback()->Stop();
        session_.Pump();
    }

    static std::shared_ptr<IZoPlayback> Playback() { return GetComponent<IZoPlayback>(); }
    fs::path Place(const char* clip, const char* name) {
        fs::copy_file(test::Media::Get(clip), dir_.path() / name);
        return dir_.path() / name;
    }
    void PlayRow(int row) {
        PlaylistItemId id = 0;
        auto lists = session_.Playlists();
        lists->GetItemAt(row, &id);
        lists->SetPlayingItem(lists->GetActivePlaylistId(), id);
        Playback()->Play();
        PumpUntil([&] { return Playback()->GetState() == ZoPlayerState::Playing; });
    }
    void PumpUntil(const std::function<bool()>& done) {
        test::WaitUntil(done, [this] {
            session_.Pump();
            Sleep(5);
        });
        ASSERT_TRUE(done());
    }

    test::ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/reelsmith-tests"};
    test::TempDir dir_;
    test::RoadSession session_;
};

// The order in which the keyboard hooks saw a key.
std::vector<std::string> g_seen;
HHOOK g_outer = nullptr;

LRESULT OuterHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && !(lParam & (1u << 31))) g_seen.push_back("outer");
    return CallNextHookEx(g_outer, code, wParam, lParam);
}

BOOL SharedHook(int code, WPARAM, LPARAM lParam, void*) {
    if (code >= 0 && !(lParam & (1u << 31))) g_seen.push_back("shared");
    return FALSE;
}

}  // namespace

TEST_F(ProgramWindowRoadTest, PlayingKeepsTheComputerAwakeAndTheDisplayForVideo) {
    session_.AddFiles({Place("mp4_h264_aac", "film.mp4")}, 1);
    EXPECT_EQ(Requested(), ES_CONTINUOUS);
    PlayRow(0);
    EXPECT_EQ(Requested(), ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    Playback()->TogglePause();
    EXPECT_EQ(Requested(), ES_CONTINUOUS);
    Playback()->TogglePause();
    EXPECT_EQ(Requested(), ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    Playback()->Stop();
    EXPECT_EQ(Requested(), ES_CONTINUOUS);
}

TEST_F(ProgramWindowRoadTest, TheMainWindowStaysOnTopWhilePlayingWhenAsked) {
    session_.AddFiles({Place("mp4_h264_aac", "film.mp4")}, 1);
    auto component = GetComponent<IZoProgramWindow>();
    component->SetOnTopType(2);
    EXPECT_FALSE(Topmost(session_.MainDialog()));
    PlayRow(0);
    EXPECT_TRUE(Topmost(session_.MainDialog()));
    Playback()->TogglePause();
    EXPECT_FALSE(Topmost(session_.MainDialog()));
    component->SetOnTopType(1);
    EXPECT_TRUE(Topmost(session_.MainDialog()));
    component->SetOnTopType(0);
    EXPECT_FALSE(Topmost(session_.MainDialog()));
}

TEST_F(ProgramWindowRoadTest, TheComponentHoldsTheSharedKeyboardHookFromTheStart) {
    // A hook set now comes before the shared one that the component subscribed at the start; a
    // further subscriber joins that shared hook and so hears a key after this one. Had nobody
    // subscribed yet, the shared hook would be installed now, in front of it.
    g_seen.clear();
    g_outer = SetWindowsHookExW(WH_KEYBOARD, OuterHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_outer, nullptr);
    SubscribeWindowsHook(WH_KEYBOARD, SharedHook, nullptr);
    QWidget* list = qtview::WidgetOf(session_.TrackList());
    ASSERT_NE(list, nullptr);
    list->setFocus();
    test::PressKey(list, Qt::Key_Down);
    session_.Pump();
    UnsubscribeWindowsHook(WH_KEYBOARD, SharedHook, nullptr);
    UnhookWindowsHookEx(g_outer);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"outer", "shared"}));
}
