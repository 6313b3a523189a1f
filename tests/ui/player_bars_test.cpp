/*
 * Drives the two bars of full screen through window messages and checks what they show and what
 * they pass on. The fixture builds a main dialog with a host control, lets a ZoPlayerFrame create
 * its video window there, and records the WM_COMMAND messages the dialog gets. Entering mode 1
 * creates the bars as top-level windows owned by the video window, so the tests look them up by
 * owner and dialog id. From there the fake playback and volume feed the controls, and their
 * recorded calls show what the bars asked for. Resources, program manager and registered
 * components must be in place before the frame is made.
 */
#include "ui/player/playback_fullscreen_logic.h"
#include "ui/player/player_bar_dialogs.h"
#include "ui/player/player_toolbar_logic.h"
#include "ui/player/zo_player_frame.h"

#include "app/zo_base_program_stuff.h"
#include "app/zo_multi_monitor.h"
#include "app/zo_program_mgr.h"
#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_tooltip.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "playlist/media_value_format.h"
#include "playlist/playlist_item.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/ui/ui_environment.h"
#include "ui/player/player_tip_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSeek = PlaybackFullscreenLogic::kSeekBar;
constexpr int kVolume = PlaybackFullscreenLogic::kVolumeBar;
// Serves as control id in the bar's template and as string id in kStrings.
constexpr UINT kPlay = 0x8041;
constexpr int kClose = 1027;
// Differs from the command ids the tests send, so its arrival can only mean the end of a batch in
// Posted.
constexpr UINT kMarker = 0x7FF0;

// The bars' dialogs as a resource module brings them; the program itself has none.
const std::vector<DialogItemTemplate> kPlaybackBarItems = {
    Item(TRACKBAR_CLASSW, L"", kSeek, WS_CHILD | TBS_NOTICKS, 4, 2, 200, 12),
    Item(TRACKBAR_CLASSW, L"", kVolume, WS_CHILD | TBS_NOTICKS, 210, 2, 60, 12),
    Item(L"STATIC", L"", PlaybackFullscreenLogic::kPositionText, WS_CHILD, 276, 2, 60, 10),
    Item(L"STATIC", L"", PlaybackFullscreenLogic::kTitleText, WS_CHILD, 4, 16, 200, 10),
    Item(L"STATIC", L"", PlaybackFullscreenLogic::kLengthText, WS_CHILD, 210, 16, 60, 10),
    Item(WC_BUTTON, L"Play", static_cast<int>(kPlay), WS_CHILD | BS_PUSHBUTTON, 276, 14, 30, 12),
    Item(WC_BUTTON, L"Menu", PlaybackFullscreenLogic::kMenuButton, WS_CHILD | BS_PUSHBUTTON, 310,
         14, 30, 12),
};
const std::vector<DialogItemTemplate> kToolbarItems = {
    Item(WC_BUTTON, L"Close", kClose, WS_CHILD | BS_PUSHBUTTON, 300, 2, 30, 12),
};

// The template keeps a pointer into items and copies nothing, so the vector must outlive it. The
// two passed here live as long as the program; a temporary would leave items dangling.
DialogTemplate BarTemplate(int id, short cy, const std::vector<DialogItemTemplate>& items) {
    DialogTemplate t;
    t.id = id;
    t.style = WS_POPUP;
    t.cx = 340;
    t.cy = cy;
    t.items = items.data();
    t.itemCount = static_cast<int>(items.size());
    return t;
}

// Defined after the item vectors because these are initialised in the order they stand and
// BarTemplate reads data() and size(). 151 and 158 are the ids BarOf asks for.
const DialogTemplate kBars[] = {BarTemplate(151, 30, kPlaybackBarItems),
                                BarTemplate(158, 16, kToolbarItems)};
// Play has a text here and the Menu button has none, which is why the test counts a single tool in
// the tooltip of bar 151.
const StringTemplate kStrings[] = {{kPlay, L"Play"},
                                   {static_cast<UINT>(kClose), L"Leave full screen"}};

// Both tables carry the same strings, so a test that swaps them changes the dialogs alone. The
// counts are written by hand and must match kBars and kStrings.
ResourceTable Table(bool withBars) {
    ResourceTable table;
    if (withBars) {
        table.dialogs = kBars;
        table.dialogCount = 2;
    }
    table.strings = kStrings;
    table.stringCount = 2;
    return table;
}
// Built once at namespace scope, since SetProgramResources is handed their addresses.
const ResourceTable kWithBars = Table(true);
const ResourceTable kWithoutBars = Table(false);

// The top-level windows the video window owns that answer the dialog id.
HWND BarOf(HWND video, int dialogId) {
    struct Search {
        HWND video;
        int id;
        HWND found = nullptr;
    } search{video, dialogId};
    // The callback captures nothing, as EnumWindows takes a plain function pointer, so the search
    // travels through the LPARAM. Hidden windows are enumerated too, which finds a bar before it
    // shows.
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            // The owner is compared first, so the id message goes only to windows of this video
            // window and not to others on the desktop.
            if (GetOwnerWindow(w) == s->video &&
                SendMessageW(w, WM_APP_GET_DIALOG_ID, 0, 0) == s->id)
                s->found = w;
            // The enumeration runs on after a match: with several matches the last one wins, with
            // none the result stays null.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The tooltip window of a dialog's controls (the trackbars' own tips belong to the trackbars).
HWND TipsOf(HWND dialog) {
    struct Search {
        HWND dialog;
        HWND found = nullptr;
    } search{dialog};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            // Owner and class must both fit, because a dialog may own other windows; the class
            // name is compared with case.
            if (GetOwnerWindow(w) == s->dialog && std::wstring(name) == TOOLTIPS_CLASS)
                s->found = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives an empty string when the control is missing, as the buffer starts zeroed; texts over 127
// characters are cut.
std::wstring Text(HWND dialog, int id) {
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

// The main dialog with the preview's host and the video window over it, on the playback and
// volume stand-ins and the real playlists; the bars' dialogs come from the resource table.
struct PlayerBarsTest : testing::Test {
    PlayerBarsTest() {
        SetProgramResources(&kWithBars);
        SetAppModule(&module);
        IZoQueryInterface& r = *env.Registry();
        r.RegisterInstance("ZoBaseProgramStuff", AsRegistered<IZoBaseProgramStuff>(base), "");
        r.RegisterInstance("ZoMultiMonitor", AsRegistered<IZoMultiMonitor>(monitors), "");
        r.RegisterInstance("ZoUiMgr", AsRegistered<IZoUiMgr>(skin), "");
        SetProgramMgr(&env.env.registry);  // the bars' commands go to this registry's main window
        // Keeps the command id without the notification code in the high word, together with
        // lParam, where a button's message carries its window handle.
        mainDialog.react = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg == WM_COMMAND) senders.emplace_back(LOWORD(wParam), lParam);
            return false;
        };
        main = mainDialog.CreateModeless();
        ShowWindow(main, SW_SHOWNORMAL);
        // One window plays both parts, so commands meant for the main dialog or the main window
        // end up in the same record.
        base->SetMainDialog(main);
        base->SetMainWindow(main);
        frame = std::make_unique<ZoPlayerFrame>(env.Registry());
        // Control 100 is the static in mainDialog's template; the video window is sized to its
        // client area.
        HWND host = GetDlgItem(main, 100);
        RECT client{};
        GetClientRect(host, &client);
        frame->Create(host, &client, 3);
        video = frame->GetWindow();
    }
    ~PlayerBarsTest() override {
        // The frame goes first, while the window hosting its video still exists. The globals are
        // cleared last, as they point to members that are destroyed right after this body.
        frame.reset();
        DestroyWindow(main);
        SetProgramMgr(nullptr);
        SetAppModule(nullptr);
        SetProgramResources(nullptr);
    }

    // Sends a message to a bar and answers what it posted to the main window: a marker posted
    // after it arrives after all of that.
    std::vector<std::pair<UINT, LPARAM>> Posted(HWND bar, UINT msg, WPARAM wParam,
                                                LPARAM lParam = 0) {
        // Empties the record but not the message queue. Each call pumps up to its own marker, so
        // nothing from an earlier call is left to be counted in the next.
        senders.clear();
        SendMessageW(bar, msg, wParam, lParam);
        // Posted messages of one thread arrive in order, so once the marker is last in the record,
        // whatever the bar posted during the send is in front of it.
        PostMessageW(main, WM_COMMAND, kMarker, 0);
        PumpUntil([&] { return !senders.empty() && senders.back().first == kMarker; });
        EXPECT_FALSE(senders.empty());
        if (!senders.empty()) senders.pop_back();
        return senders;
    }

    // Declared first because the initialisers of base and monitors below use its registry.
    test::UiEnvironment env;
    CAppModule module;
    std::shared_ptr<ZoBaseProgramStuff> base = std::make_shared<ZoBaseProgramStuff>(
        env.Registry(), L"PlayerBarsTest");
    std::shared_ptr<ZoMultiMonitor> monitors = std::make_shared<ZoMultiMonitor>(env.Registry());
    std::shared_ptr<ZoUiMgrEmpty> skin = std::make_shared<ZoUiMgrEmpty>();
    TestDialog mainDialog{{Item(L"STATIC", L"", 100, 0, 20, 10, 120, 70)}, 220, 120};
    std::vector<std::pair<UINT, LPARAM>> senders;
    HWND main = nullptr;
    HWND video = nullptr;
    std::unique_ptr<ZoPlayerFrame> frame;
};

// Enters and leaves full screen twice, checking placement, ranges and tips of each new pair of
// bars, then enters once more with a table that has no dialogs.
TEST_F(PlayerBarsTest, FullScreenBringsBothBarsAndLeavingItTakesThemAway) {
    ASSERT_TRUE(video);
    EXPECT_FALSE(BarOf(video, 151));  // embedded: no bars
    env.volume->SetVolume(30);
    std::vector<HWND> tips;
    for (int round = 0; round < 2; ++round) {  // made anew each time full screen is entered
        frame->SetMode(1);
        HWND bar = BarOf(video, 151), toolbar = BarOf(video, 158);
        ASSERT_TRUE(bar) << round;
        ASSERT_TRUE(toolbar) << round;
        SendMessageW(video, WM_MOUSEMOVE, 0,
                     MAKELPARAM(100, 2));  // over the top bar: the bars show
        PumpUntil([&] { return IsWindowVisible(bar) != FALSE; });
        RECT client{}, b{}, t{};
        GetClientRect(video, &client);
        // Turns the two corners of the client area into screen coordinates, the ones GetWindowRect
        // gives for the bars.
        MapWindowPoints(video, nullptr, reinterpret_cast<POINT*>(&client), 2);
        GetWindowRect(bar, &b);
        GetWindowRect(toolbar, &t);
        EXPECT_EQ(b.bottom, client.bottom);
        EXPECT_EQ(t.top, client.top);
        EXPECT_EQ(b.right - b.left, client.right - client.left);

        // The seek bar counts thousandths of the duration and the volume bar whole units, so the
        // volume of 30 set above stands at 30.
        EXPECT_EQ(SendMessageW(GetDlgItem(bar, kSeek), TBM_GETRANGEMAX, 0, 0), 1000);
        EXPECT_EQ(SendMessageW(GetDlgItem(bar, kVolume), TBM_GETRANGEMAX, 0, 0), 100);
        EXPECT_EQ(SendMessageW(GetDlgItem(bar, kVolume), TBM_GETPOS, 0, 0), 30);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(bar, kSeek)));  // nothing plays
        // The one button with a text has a tip; the bar's buttons are the command states'.
        HWND tip = TipsOf(bar);
        ASSERT_TRUE(tip);
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
        tips.push_back(tip);
        ASSERT_FALSE(env.update->childContainers.empty());
        EXPECT_EQ(env.update->childContainers.back(), bar);

        frame->SetMode(0);
        EXPECT_FALSE(IsWindow(bar));
        EXPECT_FALSE(IsWindow(toolbar));
    }
    // Both entries exist here, since a failed ASSERT in either round would have left the test.
    EXPECT_NE(tips[0], tips[1]);

    // Without the dialogs anywhere full screen goes on bare.
    SetProgramResources(&kWithoutBars);
    frame->SetMode(1);
    // The mode must change even though no bar could be made, so the missing dialogs are no reason
    // to refuse full screen.
    EXPECT_EQ(frame->GetMode(), 1);
    EXPECT_TRUE(IsWindowVisible(video));
    EXPECT_FALSE(BarOf(video, 151));
    EXPECT_FALSE(BarOf(video, 158));
}

TEST_F(PlayerBarsTest, TheBarFollowsThePlaybackAndSeeksOrSetsTheVolume) {
    test::FakePlayback& playback = *env.playback;
    auto item = std::make_shared<PlaylistItem>();
    item->meta.Set(MetaType::Title, L"Harbour at dawn");
    item->meta.Set(MetaType::LengthHhmmss, L"03:20");
    // The playback is set up before full screen is entered, so the first checks show that a new
    // bar reads the current state and waits for no event.
    playback.current = item;
    playback.state = ZoPlayerState::Playing;
    playback.duration = 200.0f;
    playback.position = 50.0f;
    frame->SetMode(1);
    HWND bar = BarOf(video, 151);
    ASSERT_TRUE(bar);
    HWND seek = GetDlgItem(bar, kSeek);
    EXPECT_TRUE(IsWindowEnabled(seek));
    // 50 of 200 seconds is a quarter, so 250 of 1000; the report of 100 seconds below gives 500.
    EXPECT_EQ(SendMessageW(seek, TBM_GETPOS, 0, 0), 250);
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kTitleText), L"Harbour at dawn");
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kLengthText), L"03:20");

    playback.FirePosition(100.0f);
    EXPECT_EQ(SendMessageW(seek, TBM_GETPOS, 0, 0), 500);
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kPositionText), PositionText(100.0f, 200.0f));
    playback.FireDuration(-1.0f);  // unknown: the bar rests, the length goes
    EXPECT_FALSE(IsWindowEnabled(seek));
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kLengthText), L"");
    // With no known length the text is the position alone, without the second half PositionText
    // would add.
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kPositionText), FormatDuration(100));
    // Brings the length back, as the drag below needs a seek bar in use.
    playback.FireDuration(200.0f);

    // A drag holds the thumb and seeks once, where it ends.
    SendMessageW(seek, TBM_SETPOS, TRUE, 750);
    SendMessageW(bar, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 750), reinterpret_cast<LPARAM>(seek));
    // Without the drag this report would move the thumb to 50 (10 / 200 * 1000); it has to stay at
    // 750.
    playback.FirePosition(10.0f);
    EXPECT_EQ(SendMessageW(seek, TBM_GETPOS, 0, 0), 750);
    EXPECT_TRUE(playback.seeks.empty());
    SendMessageW(bar, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(seek));
    // Seeks are given as a fraction of the length: 750 / 1000 = 0.75, which a float holds exactly,
    // so comparing with == is sound. The end message itself carries position 0, so the value comes
    // from the drag before it.
    EXPECT_EQ(playback.seeks, std::vector<float>{0.75f});

    // The volume follows a drag at every step.
    HWND volume = GetDlgItem(bar, kVolume);
    // Drops calls made before the drag, so the list below holds the two steps alone. The thumb is
    // not moved here: 20 and 25 come from the high word of the messages.
    env.volume->volumeCalls.clear();
    SendMessageW(bar, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 20), reinterpret_cast<LPARAM>(volume));
    SendMessageW(bar, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 25), reinterpret_cast<LPARAM>(volume));
    EXPECT_EQ(env.volume->volumeCalls, (std::vector<int>{20, 25}));

    // While stopped the texts name the playlist's playing item; while playing they stay.
    const PlaylistItemId next = env.AddTrack(L"/media/evening tide.mkv");
    auto playlists = env.Playlists();
    // The playlist's item changes under a running playback, and the title must go on naming what
    // is heard.
    playlists->SetPlayingItem(playlists->GetActivePlaylistId(), next);
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kTitleText), L"Harbour at dawn");
    playback.SetState(ZoPlayerState::Stopped);
    EXPECT_FALSE(IsWindowEnabled(seek));
    EXPECT_EQ(SendMessageW(seek, TBM_GETPOS, 0, 0), 0);
    // A second change is needed, made after the stop, to show that the bar now follows the
    // playlist.
    const PlaylistItemId other = env.AddTrack(L"/media/night ferry.mkv");
    playlists->SetPlayingItem(playlists->GetActivePlaylistId(), other);
    EXPECT_EQ(Text(bar, PlaybackFullscreenLogic::kTitleText),
              GetItemDisplayName(playlists->GetPlayingItem(nullptr)));
    // Guards the check above: it would prove nothing if the old title were still there.
    EXPECT_NE(Text(bar, PlaybackFullscreenLogic::kTitleText), L"Harbour at dawn");
}

TEST_F(PlayerBarsTest, ButtonsKeysAndTheWheelGoToTheMainWindowEscapeLeavesFullScreen) {
    frame->SetMode(1);
    HWND bar = BarOf(video, 151), toolbar = BarOf(video, 158);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(toolbar);
    struct Case {
        UINT msg;
        WPARAM wParam;
        UINT command;  // 0: none
    };
    // Some ids pass to the main window unchanged, while 0x8040 sent as a command is dropped,
    // although pressing Space produces that very id. Key up and the character of the same Space
    // yield nothing, so one press gives one command.
    const Case cases[] = {
        {WM_COMMAND, kPlay, kPlay},   {WM_COMMAND, 0x811E, 0x811E},   {WM_COMMAND, 0x8045, 0x8045},
        {WM_COMMAND, 0x8047, 0x8047}, {WM_COMMAND, 0x8035, 0x8035},   {WM_COMMAND, 0x800C, 0x800C},
        {WM_COMMAND, 0x8040, 0},      {WM_KEYDOWN, VK_SPACE, 0x8040}, {WM_KEYUP, VK_SPACE, 0},
        {WM_CHAR, L' ', 0},           {WM_MOUSEWHEEL, 0, 0x8049},     {WM_COMMAND, IDOK, 0},
    };
    for (const Case& c : cases) {
        const auto posted = Posted(bar, c.msg, c.wParam);
        // The whole list is compared, so a command posted twice fails as well as a wrong one.
        if (c.command)
            EXPECT_EQ(posted, (std::vector<std::pair<UINT, LPARAM>>{{c.command, 0}}))
                << c.msg << " " << c.wParam;
        else EXPECT_TRUE(posted.empty()) << c.msg << " " << c.wParam;
    }
    EXPECT_TRUE(IsWindow(bar));  // Enter closed nothing

    // The toolbar's buttons say which button sent them; others are not its.
    HWND close = GetDlgItem(toolbar, kClose);
    // The handle of the button has to survive as lParam.
    EXPECT_EQ(Posted(toolbar, WM_COMMAND, kClose, reinterpret_cast<LPARAM>(close)),
              (std::vector<std::pair<UINT, LPARAM>>{{kClose, reinterpret_cast<LPARAM>(close)}}));
    // The id belongs to the other bar, so the toolbar must not pass it on.
    EXPECT_TRUE(Posted(toolbar, WM_COMMAND, kPlay).empty());

    // A click on a bar hands the keyboard back to the video window.
    SetActiveWindow(bar);
    // Makes sure the bar really was active; otherwise the check after the click could pass without
    // any hand-over.
    ASSERT_EQ(GetActiveWindow(), bar);
    SendMessageW(bar, WM_COMMAND, MAKEWPARAM(kPlay, 0), 0);
    EXPECT_EQ(GetActiveWindow(), video);

    // Escape in a bar leaves full screen for the mode before it.
    SendMessageW(bar, WM_COMMAND, IDCANCEL, 0);
    // Waits for the mode to change, so the test does not depend on leaving being finished when the
    // send returns.
    PumpUntil([&] { return frame->GetMode() == 0; });
    EXPECT_EQ(frame->GetMode(), 0);
    EXPECT_FALSE(IsWindow(bar));
}

}  // namespace
