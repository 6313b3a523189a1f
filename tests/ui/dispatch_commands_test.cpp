/*
 * Routes command words through RouteDispatchCommand and checks the handled flag and the effects.
 * Calls on the target land in RecordingTarget, while playback and volume calls land in the
 * environment's own recorders; list, navigation and playing item are read back as state.
 * Track-list commands pass through the PlaylistCommands object the target owns, which works on the
 * same registry as the environment, so what a test selects or focuses in ui.view decides what the
 * command acts on. The source argument matters too: the same id can be handled from one window and
 * refused from the other.
 */
#include "ui/dispatch_command_router.h"

#include "ui/dispatch_command_target.h"
#include "ui/playlist_commands.h"
#include "ui/shared/command_ids.h"

#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Logs each plain command as a short string, so a test can compare the exact calls and their
// number. Playback commands leave no entry here; they show in ui.playback.
class RecordingTarget final : public DispatchCommandTarget {
public:
    // The callback takes the place of opening a folder: it keeps the folder and file set for the
    // test to read. It holds this object's address, so the target must stay where it was built.
    explicit RecordingTarget(IZoQueryInterface* registry)
        : playlist_(registry,
                    [this](const std::wstring& folder, const std::set<std::wstring>& files) {
                        openedFolder = folder;
                        openedFiles = files;
                    }) {}

    std::vector<std::string> calls;
    std::wstring openedFolder;
    std::set<std::wstring> openedFiles;

    void ShowAbout() override { calls.push_back("About"); }
    void OpenOnlineHelp() override { calls.push_back("Help"); }
    void CheckForUpdates() override { calls.push_back("Updates"); }
    void ShowLog() override { calls.push_back("Log"); }
    void ShowOptions() override { calls.push_back("Options"); }
    void AddFiles() override { calls.push_back("AddFiles"); }
    void AddDirectory() override { calls.push_back("AddDirectory"); }
    void RequestClose() override { calls.push_back("Close"); }
    // The id goes into the entry to show that the router passes it on unchanged, not as an offset
    // into its range.
    void RunProductCommand(UINT id) override { calls.push_back("Product " + std::to_string(id)); }
    void SelectLanguageCommand(UINT id) override {
        calls.push_back("Language " + std::to_string(id));
    }
    PlaylistCommands& Playlist() override { return playlist_; }

private:
    PlaylistCommands playlist_;
};

// Packs a WM_COMMAND wParam: id in the low word, notification code in the high word. Code 0 is a
// menu choice or button click, 1 an accelerator.
WPARAM Command(UINT id, WORD code = 0) { return MAKELONG(static_cast<WORD>(id), code); }

struct RouteCase {
    UINT id;
    WORD code;
    CommandSource source;
    bool handled;
    std::string effect;  // what the target or the playback component was asked, empty for nothing
};

class DispatchCommandsTest : public ::testing::Test {
protected:
    // Must stay declared before target, whose initializer asks it for the registry; members are
    // built in declaration order.
    test::UiEnvironment ui;
    RecordingTarget target{ui.Registry()};
};

TEST_F(DispatchCommandsTest, EachIdReachesItsHandler) {
    constexpr auto D = CommandSource::DispatchWindow;
    constexpr auto H = CommandSource::HostedDialog;
    // The two ranges adjoin: ID_PRODUCT_FIRST + 2 is 43103, so products begin at 43101, right
    // after ID_LANGUAGE_LAST at 43100. That last id is listed to catch a bound that is off by one.
    // ID_CLOSE_DIALOG appears with both sources because only the hosted dialog may close through
    // it.
    const RouteCase cases[] = {
        {ID_APP_ABOUT, 0, D, true, "About"},
        {ID_HELP_ONLINE, 0, D, true, "Help"},
        {ID_CHECK_UPDATES, 0, D, true, "Updates"},
        {ID_SHOW_LOG, 0, H, true, "Log"},
        {ID_OPTIONS, 0, D, true, "Options"},
        {ID_ADD_FILES, 0, H, true, "AddFiles"},
        {ID_ADD_FILES, 1, D, true, "AddFiles"},  // an accelerator still adds files
        {ID_ADD_DIRECTORY, 0, D, true, "AddDirectory"},
        {ID_APP_EXIT, 0, D, true, "Close"},
        {ID_APP_EXIT, 0, H, true, "Close"},
        {ID_CLOSE_DIALOG, 0, H, true, "Close"},
        {ID_CLOSE_DIALOG, 0, D, false, ""},
        {ID_PRODUCT_FIRST + 2, 0, D, true, "Product 43103"},
        {ID_LANGUAGE_FIRST + 1, 0, D, true, "Language 42792"},
        {ID_LANGUAGE_LAST, 0, D, true, "Language 43100"},
        {ID_PLAY, 0, H, true, "Play"},
        {ID_PAUSE, 0, D, true, "TogglePause"},
        {ID_NEXT, 0, D, true, "PlayNext"},
        {ID_STOP, 0, D, true, "Stop"},
        {ID_PREVIOUS, 0, D, true, "PlayPrevious"},
        {ID_PLAY_PAUSE_UNUSED, 0, D, true, "TogglePlayPause"},
        {ID_PLAY_PAUSE, 0, D, true, "TogglePlayPause"},
        // Accelerators never run track-list or playback commands here.
        {ID_PLAY, 1, D, false, ""},
        {ID_STOP, 1, H, false, ""},
        // Left to the main dialog's own map (convert, select all) or to nobody.
        {ID_CONVERT_ALL, 0, H, false, ""},
        {ID_CONVERT_CHECKED, 0, H, false, ""},
        {ID_SELECT_ALL, 0, H, false, ""},
        {ID_STATE_ONLY_FIRST, 0, D, false, ""},
        {ID_VOLUME_ICON_FIRST, 0, D, false, ""},
        {1, 0, D, false, ""},
    };
    for (const RouteCase& c : cases) {
        // All rows share one fixture, so both recorders are emptied before each row; otherwise
        // earlier effects would be counted again.
        target.calls.clear();
        ui.playback->calls.clear();
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RouteDispatchCommand(target, Command(c.id, c.code), c.source), c.handled);
        // Joining both logs and comparing with a single entry also catches a command that runs
        // twice or reaches both the target and playback.
        std::vector<std::string> effects = target.calls;
        effects.insert(effects.end(), ui.playback->calls.begin(), ui.playback->calls.end());
        if (c.effect.empty()) EXPECT_TRUE(effects.empty());
        else EXPECT_EQ(effects, std::vector<std::string>{c.effect});
    }
}

TEST_F(DispatchCommandsTest, MuteCommandsAndVolumeIcon) {
    EXPECT_TRUE(RouteDispatchCommand(target, Command(ID_UNMUTE), CommandSource::HostedDialog));
    EXPECT_TRUE(ui.volume->setMuteCalls.empty());  // not muted: unmute does nothing
    // The second mute finds the sound already muted and must not call the volume component again,
    // hence one entry for two commands.
    RouteDispatchCommand(target, Command(ID_MUTE), CommandSource::HostedDialog);
    RouteDispatchCommand(target, Command(ID_MUTE), CommandSource::HostedDialog);
    EXPECT_EQ(ui.volume->setMuteCalls, std::vector<bool>{true});
    // The level icon toggles.
    RouteDispatchCommand(target, Command(ID_VOLUME_ICON_LAST), CommandSource::HostedDialog);
    RouteDispatchCommand(target, Command(ID_VOLUME_ICON_LAST), CommandSource::HostedDialog);
    // The log is cumulative: true from the mute above, then false and true from the two toggles.
    EXPECT_EQ(ui.volume->setMuteCalls, (std::vector<bool>{true, false, true}));
}

TEST_F(DispatchCommandsTest, PlayModeButtonsSetTheirMode) {
    RouteDispatchCommand(target, Command(ID_NAVIGATE_LAST), CommandSource::HostedDialog);
    EXPECT_EQ(ui.env.navigate->GetNavigation(), Navigation::Shuffle);
    RouteDispatchCommand(target, Command(ID_NAVIGATE_FIRST + 1), CommandSource::HostedDialog);
    EXPECT_EQ(ui.env.navigate->GetNavigation(), Navigation::RepeatAll);
}

// Starts with a, b and c. Selecting a and c leaves b out, so they are removed one by one, c before
// a; then b alone is the whole list and the clear path is taken.
TEST_F(DispatchCommandsTest, RemoveSelectedClearsWhenAllAreSelectedElseRemovesLastFirst) {
    const PlaylistItemId a = ui.AddTrack(L"/v/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/v/b.mkv");
    const PlaylistItemId c = ui.AddTrack(L"/v/c.mkv");
    auto playlists = ui.Playlists();
    std::vector<PlaylistItemId> removed;
    int cleared = 0;
    auto r = playlists->ConnectItemRemoved([&](PlaylistItemId id) { removed.push_back(id); },
                                           boost::signals2::at_back);
    auto x = playlists->ConnectItemsCleared([&] { ++cleared; }, boost::signals2::at_back);

    ui.view->Select({a, c});
    RouteDispatchCommand(target, Command(ID_REMOVE_SELECTED), CommandSource::HostedDialog);
    EXPECT_EQ(removed, (std::vector<PlaylistItemId>{c, a}));
    EXPECT_EQ(ui.Paths(), std::vector<std::wstring>{L"/v/b.mkv"});

    ui.view->Select({b});
    RouteDispatchCommand(target, Command(ID_REMOVE_SELECTED), CommandSource::HostedDialog);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(playlists->GetItemCount(), 0);
    // The slots refer to locals of this test, while the list belongs to the fixture and lives on,
    // so they are disconnected before the locals go.
    r.disconnect();
    x.disconnect();
}

TEST_F(DispatchCommandsTest, RemoveAllClearsTheList) {
    ui.AddTrack(L"/v/a.mkv");
    RouteDispatchCommand(target, Command(ID_REMOVE_ALL), CommandSource::DispatchWindow);
    EXPECT_EQ(ui.Playlists()->GetItemCount(), 0);
}

TEST_F(DispatchCommandsTest, OpenFolderTakesTheFirstFolderUpToAnotherOne) {
    const PlaylistItemId a = ui.AddTrack(L"/one/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/one/b.mkv");
    const PlaylistItemId other = ui.AddTrack(L"/two/c.mkv");
    const PlaylistItemId d = ui.AddTrack(L"/one/d.mkv");
    auto pathless = std::make_shared<PlaylistItem>();
    const PlaylistItemId none = ui.Playlists()->AddItem(pathless,
                                                        ui.Playlists()->GetActivePlaylistId());

    // The pathless item is passed over and /one/ becomes the folder. The track in /two/ ends the
    // collecting, so d.mkv is left out although it lies in /one/ as well.
    ui.view->Select({none, b, a, other, d});
    RouteDispatchCommand(target, Command(ID_OPEN_FOLDER), CommandSource::HostedDialog);
    EXPECT_EQ(target.openedFolder, L"/one/");
    EXPECT_EQ(target.openedFiles, (std::set<std::wstring>{L"/one/a.mkv", L"/one/b.mkv"}));

    // Emptied so that the check below can't pass or fail on the folder from the first command.
    target.openedFolder.clear();
    ui.view->Select({none});
    RouteDispatchCommand(target, Command(ID_OPEN_FOLDER), CommandSource::HostedDialog);
    EXPECT_TRUE(target.openedFolder.empty());
}

TEST_F(DispatchCommandsTest, PlaySelectedPlaysTheFocusedTrack) {
    ui.AddTrack(L"/v/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/v/b.mkv");
    RouteDispatchCommand(target, Command(ID_PLAY_SELECTED), CommandSource::HostedDialog);
    EXPECT_TRUE(ui.playback->calls.empty());  // no focus

    ui.view->Focus(b);
    RouteDispatchCommand(target, Command(ID_PLAY_SELECTED), CommandSource::HostedDialog);
    // The command has two effects to check: the focused track becomes the playing item, and
    // playback gets one Restart.
    PlaylistItemId playing = 0;
    ui.Playlists()->GetPlayingItem(&playing);
    EXPECT_EQ(playing, b);
    EXPECT_EQ(ui.playback->calls, std::vector<std::string>{"Restart"});

    // No track has this id, so the focus is set but leads nowhere.
    ui.view->Focus(999);  // gone meanwhile: no restart
    ui.playback->calls.clear();
    RouteDispatchCommand(target, Command(ID_PLAY_SELECTED), CommandSource::HostedDialog);
    EXPECT_TRUE(ui.playback->calls.empty());
}

}  // namespace
