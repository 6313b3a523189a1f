// The player's panels in the real main window: the controls panel's buttons and volume bar, and the
// video frame over the preview panel with its mode kept across a restart.
#include "app/component_accessor.h"
#include "app/i_zo_playback_volume.h"
#include "app/i_zo_player_frame.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "tests/support/real_input.h"
#include "tests/support/wait_until.h"
#include "tests/ui/program_session.h"
#include "tests/ui/toolbar_clicks.h"
#include "ui/main/main_logic.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/main/splitter_vert_area_logic.h"
#include "ui/player/player_logic.h"
#include "ui/shared/command_ids.h"

#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// The default of -1 tells a key that was never written from a stored 0, which is a real value for
// mute and for the frame's mode.
int StoredInt(const wchar_t* key) { return GetComponent<IZoProgramSettings>()->ReadInt(key, -1); }

// Each click is checked in three places: the volume component, the stored setting and the
// toolbar's pair of buttons.
TEST(PlayerPanelsTest, TheControlsPanelMutesAndSetsTheVolume) {
    test::ProgramSession session;
    HWND dialog = session.Dialog();
    HWND player = session.Window().GetMainLogic()->GetPlayerPanel();
    ASSERT_TRUE(player);
    EXPECT_EQ(SendMessageW(player, WM_APP_GET_DIALOG_ID, 0, 0), 208);
    RECT panel{}, place{};
    GetWindowRect(player, &panel);
    // Control 1004 marks the panel's place in the main dialog; only the corners are compared, not
    // the sizes.
    GetWindowRect(GetDlgItem(dialog, 1004), &place);
    EXPECT_EQ(std::make_pair(panel.left, panel.top), std::make_pair(place.left, place.top));

    HWND toolbar = test::ToolbarOf(player);
    ASSERT_TRUE(toolbar);
    auto volume = GetComponent<IZoPlaybackVolume>();
    // Starts from a known state, so the mute button is the shown half of the pair when it is
    // clicked.
    volume->SetMute(false);
    test::ClickToolbarButton(toolbar, ID_MUTE);
    session.Pump();
    EXPECT_TRUE(volume->GetMute());
    EXPECT_EQ(StoredInt(L"Playback\\Mute"), 1);
    EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONHIDDEN, ID_MUTE, 0));
    EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONHIDDEN, ID_UNMUTE, 0));
    test::ClickToolbarButton(toolbar, ID_UNMUTE);
    session.Pump();
    EXPECT_FALSE(volume->GetMute());
    EXPECT_EQ(StoredInt(L"Playback\\Mute"), 0);

    // A click on the volume channel sets the volume there at once.
    HWND bar = GetDlgItem(player, PlayerLogic::kVolumeBar);
    // The channel comes in the bar's own client coordinates, which are also those of the click on
    // its widget.
    RECT channel{};
    SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // Starts far from the target, so a click that did nothing could not pass the check for about
    // 75.
    volume->SetVolume(10);
    // Three quarters along the channel: one from 8 to 108 would be clicked at 8 + 100 * 3 / 4 =
    // 83.
    test::Click(qtview::WidgetOf(bar), QPoint(channel.left + (channel.right - channel.left) * 3 / 4,
                                              (channel.top + channel.bottom) / 2));
    session.Pump();
    // The click lands on a whole pixel, so the volume may miss 75 by a little. The setting and the
    // bar are then compared with the actual volume, on which they must agree exactly.
    EXPECT_NEAR(volume->GetVolume(), 75, 2);
    EXPECT_EQ(StoredInt(L"Playback\\Volume"), volume->GetVolume());
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), volume->GetVolume());
}

// The inner block is the first run of the program. Its session has to end before the second one
// starts, so that the mode can only come back from the settings.
TEST(PlayerPanelsTest, TheVideoFrameLiesOverThePreviewAndItsModeSurvivesARestart) {
    {
        test::ProgramSession session;
        auto frame = GetComponent<IZoPlayerFrame>();
        HWND preview = session.Window().GetMainLogic()->MainArea().RightColumn().GetPreview();
        ASSERT_TRUE(preview);
        // The frame appears some time after the session starts, so messages are pumped between the
        // checks; the short sleep keeps the loop from spinning.
        ASSERT_TRUE(test::WaitUntil(
            [&] { return frame->GetWindow() && IsWindowVisible(frame->GetWindow()); },
            [&] {
                session.Pump();
                Sleep(5);
            }));
        HWND video = frame->GetWindow();
        EXPECT_EQ(frame->GetMode(), 0);
        EXPECT_FALSE(IsWindowEnabled(video));  // the embedded video takes no input
        EXPECT_EQ(GetWindow(video, GW_OWNER), session.Dialog());
        RECT p{}, v{};
        GetClientRect(preview, &p);
        // Maps both corners of the client area to the screen, because the frame is not a child of
        // the preview and is placed in screen coordinates.
        MapWindowPoints(preview, nullptr, reinterpret_cast<POINT*>(&p), 2);
        GetWindowRect(video, &v);
        EXPECT_EQ(std::make_pair(v.left, v.top), std::make_pair(p.left, p.top));
        EXPECT_EQ(std::make_pair(v.right, v.bottom), std::make_pair(p.right, p.bottom));

        // The mode is expected in the settings right after the switch, not only when the program
        // exits.
        frame->SetMode(3);
        EXPECT_EQ(StoredInt(L"PlayerFrame\\LastNonFullScreen"), 3);
    }
    test::ProgramSession session;
    auto frame = GetComponent<IZoPlayerFrame>();
    // Waits only for the window to exist. Its visibility is checked afterwards without more
    // pumping, so a frame restored as floating has to be shown by the time it can be found.
    ASSERT_TRUE(test::WaitUntil([&] { return frame->GetWindow() != nullptr; },
                                [&] {
                                    session.Pump();
                                    Sleep(5);
                                }));
    EXPECT_EQ(frame->GetMode(), 3);
    HWND video = frame->GetWindow();
    EXPECT_TRUE(IsWindowVisible(video));  // shown floating: never left invisible
    // The caption is what sets the floating window apart from the docked one, which has none.
    EXPECT_TRUE(GetWindowLongPtrW(video, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(IsWindowEnabled(video));

    // The desktop's close box is the way back, though the video takes no input: docked again, the
    // video's widget on the screen covers the preview and no more (no floating window's limits).
    QWidget* widget = qtview::WidgetOf(video);
    ASSERT_TRUE(widget);
    // Closes the widget itself rather than sending WM_CLOSE, then pumps until the mode has
    // changed.
    widget->close();
    ASSERT_TRUE(test::WaitUntil([&] { return frame->GetMode() == 0; },
                                [&] {
                                    session.Pump();
                                    Sleep(5);
                                }));
    EXPECT_EQ(StoredInt(L"PlayerFrame\\LastNonFullScreen"), 0);  // the next start is docked
    // Asked for again, because this session has its own main window and preview.
    HWND preview = session.Window().GetMainLogic()->MainArea().RightColumn().GetPreview();
    RECT p{};
    GetClientRect(preview, &p);
    MapWindowPoints(preview, nullptr, reinterpret_cast<POINT*>(&p), 2);
    // QRect takes a width and a height where RECT holds the right and bottom edges, hence the
    // subtractions.
    EXPECT_EQ(widget->geometry(), QRect(p.left, p.top, p.right - p.left, p.bottom - p.top));
    EXPECT_EQ(widget->minimumSize(), QSize(0, 0));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FALSE(IsWindowEnabled(video));
    // A later move of the main window takes the video along.
    RECT main{};
    GetWindowRect(session.Dialog(), &main);
    // Only the position changes. p still holds the preview's place from before the move, so the
    // video is expected at that corner plus the same 40 and 30.
    SetWindowPos(session.Dialog(), nullptr, main.left + 40, main.top + 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    session.Pump();
    EXPECT_EQ(widget->geometry().topLeft(), QPoint(p.left + 40, p.top + 30));
}

}  // namespace
