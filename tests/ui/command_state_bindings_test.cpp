/*
 * Checks the rules that enable and check commands as the playlist, selection, focus, playback,
 * volume and play mode change. A CommandStateBindings object built on the test registry sets the
 * initial states and then follows the components; its results land in an update double, where the
 * tests read them by command id. The object must stay alive while a test drives the components,
 * since the rules end with it, so each test holds it in a variable even when it is not used again.
 */
#include "ui/command_state_bindings.h"

#include "ui/playlist_commands.h"
#include "ui/shared/command_ids.h"

#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CommandStateBindingsTest : public ::testing::Test {
protected:
    // A command that never got a state fails the test and counts as disabled. The lookup uses find
    // because operator[] would insert a false entry and hide the missing state.
    bool Enabled(UINT id) {
        auto it = ui.update->enabled.find(id);
        EXPECT_NE(it, ui.update->enabled.end()) << id << " has no state";
        return it != ui.update->enabled.end() && it->second;
    }
    bool Checked(UINT id) {
        auto it = ui.update->checked.find(id);
        EXPECT_NE(it, ui.update->checked.end()) << id << " has no check state";
        return it != ui.update->checked.end() && it->second;
    }

    test::UiEnvironment ui;
};

TEST_F(CommandStateBindingsTest, InitialStatesOfAnEmptyStoppedList) {
    CommandStateBindings bindings(ui.Registry());
    for (UINT id :
         {ID_REMOVE_ALL, ID_REMOVE_SELECTED, ID_OPEN_FOLDER, ID_PLAY_SELECTED, ID_PLAY,
          ID_PLAY_PAUSE, ID_PLAY_PAUSE_UNUSED, ID_STOP, ID_PAUSE, ID_UNMUTE, ID_PREVIOUS, ID_NEXT})
        EXPECT_FALSE(Enabled(id)) << id;
    // The volume starts unmuted, so muting is offered and unmuting is not.
    EXPECT_TRUE(Enabled(ID_MUTE));
    EXPECT_TRUE(Checked(ID_NAVIGATE_FIRST));
    EXPECT_FALSE(Checked(ID_NAVIGATE_LAST));
    EXPECT_FALSE(Checked(ID_VOLUME_ICON_LAST));
}

TEST_F(CommandStateBindingsTest, ListSelectionAndFocusRules) {
    CommandStateBindings bindings(ui.Registry());
    // a and b share the folder /one while c lies in /two; opening the folder needs a selection
    // that lies in a single one.
    const PlaylistItemId a = ui.AddTrack(L"/one/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/one/b.mkv");
    const PlaylistItemId c = ui.AddTrack(L"/two/c.mkv");
    EXPECT_TRUE(Enabled(ID_REMOVE_ALL));

    // Each change of the selection shows in the states at once, before any later input.
    ui.view->Select({a, b});
    EXPECT_TRUE(Enabled(ID_REMOVE_SELECTED));
    EXPECT_TRUE(Enabled(ID_OPEN_FOLDER));
    ui.view->Select({a, c});  // two folders
    EXPECT_TRUE(Enabled(ID_REMOVE_SELECTED));
    EXPECT_FALSE(Enabled(ID_OPEN_FOLDER));
    ui.view->Select({});
    EXPECT_FALSE(Enabled(ID_REMOVE_SELECTED));
    EXPECT_FALSE(Enabled(ID_OPEN_FOLDER));

    ui.view->Focus(b);
    EXPECT_TRUE(Enabled(ID_PLAY_SELECTED));
    // Id 0 stands for no focused track.
    ui.view->Focus(0);
    EXPECT_FALSE(Enabled(ID_PLAY_SELECTED));

    ui.Playlists()->ClearActivePlaylist();
    EXPECT_FALSE(Enabled(ID_REMOVE_ALL));
}

TEST_F(CommandStateBindingsTest, RemovingManySelectedTracksAppliesTheSelectionRulesOnce) {
    CommandStateBindings bindings(ui.Registry());
    // The view has to follow removals before any happen, so that removed tracks also leave its
    // selection.
    ui.view->FollowRemovals(*ui.Playlists());
    std::vector<unsigned long> selected;
    for (int n = 0; n < 400; ++n) {
        const PlaylistItemId id = ui.AddTrack(L"/v/clip " + std::to_wstring(n) + L".mkv");
        // Even numbers 0 to 398 are selected, which makes 200 of the 400 tracks.
        if (n % 2 == 0) selected.push_back(id);
    }
    ui.view->Select(selected);
    ASSERT_TRUE(Enabled(ID_OPEN_FOLDER));
    // The counts are taken after the selection is made, so the differences below hold only the
    // calls caused by the removal.
    const int folderRules = ui.update->enableCalls[ID_OPEN_FOLDER];
    const int removeRules = ui.update->enableCalls[ID_REMOVE_SELECTED];

    // The command removes the 200 rows as one burst, which the view reports as one change; the
    // rules read the whole selection once, at once.
    PlaylistCommands(ui.Registry(), nullptr).RemoveSelected();
    EXPECT_EQ(ui.Playlists()->GetItemCount(), 200);
    EXPECT_EQ(ui.update->enableCalls[ID_OPEN_FOLDER] - folderRules, 1);
    EXPECT_EQ(ui.update->enableCalls[ID_REMOVE_SELECTED] - removeRules, 1);
    EXPECT_FALSE(Enabled(ID_REMOVE_SELECTED));
    EXPECT_FALSE(Enabled(ID_OPEN_FOLDER));
}

TEST(CommandStateBindingsRemovalTest, AfterABurstOfRemovalsTheRulesFollowTheSelectionLeftOnce) {
    // Tracks 0 and 1 in /one, 2 in /two, 3 and 4 in /three; each burst names its tracks in any
    // order.
    struct Case {
        // Names what stays selected after the burst and labels a failing case.
        const char* left;
        std::vector<int> selected;
        std::vector<int> removed;
        bool removeSelected;
        bool openFolder;
    };
    // In "one folder", removing 2 and 3 from the selection 0, 1, 2, 3 leaves 0 and 1, both in
    // /one, so both commands stay enabled. In "two folders", removing 4 and 3 leaves 0 in /one and
    // 2 in /two, so the tracks can be removed but no single folder can be opened.
    const Case cases[] = {
        {"nothing", {0, 2, 4}, {0, 4, 2}, false, false},
        {"one folder", {0, 1, 2, 3}, {2, 3}, true, true},
        {"two folders", {0, 2, 3, 4}, {4, 3}, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own environment, so no count or selection carries over. The bindings
        // are declared after it and therefore destroyed first.
        test::UiEnvironment ui;
        CommandStateBindings bindings(ui.Registry());
        ui.view->FollowRemovals(*ui.Playlists());
        std::vector<PlaylistItemId> ids;
        for (const wchar_t* path :
             {L"/one/a.mkv", L"/one/b.mkv", L"/two/c.mkv", L"/three/d.mkv", L"/three/e.mkv"})
            ids.push_back(ui.AddTrack(path));
        std::vector<unsigned long> selected;
        for (int n : c.selected) selected.push_back(ids[static_cast<std::size_t>(n)]);
        ui.view->Select(selected);
        const int before = ui.update->enableCalls[ID_OPEN_FOLDER];
        std::vector<PlaylistItemId> removed;
        // Track ids are known only once the tracks are added, so the cases use positions and are
        // translated here.
        for (int n : c.removed) removed.push_back(ids[static_cast<std::size_t>(n)]);
        ui.Playlists()->RemoveItems(removed);
        EXPECT_EQ(ui.update->enableCalls[ID_OPEN_FOLDER] - before, 1) << c.left;
        EXPECT_EQ(ui.update->enabled[ID_REMOVE_SELECTED], c.removeSelected) << c.left;
        EXPECT_EQ(ui.update->enabled[ID_OPEN_FOLDER], c.openFolder) << c.left;
    }
}

TEST_F(CommandStateBindingsTest, PlaybackStateRules) {
    CommandStateBindings bindings(ui.Registry());
    const PlaylistItemId a = ui.AddTrack(L"/v/a.mkv");
    ui.AddTrack(L"/v/b.mkv");
    auto playlists = ui.Playlists();
    playlists->SetPlayingItem(playlists->GetActivePlaylistId(), a);
    // Stopped with a playing item: play and play/pause are offered.
    EXPECT_TRUE(Enabled(ID_PLAY));
    EXPECT_TRUE(Enabled(ID_PLAY_PAUSE));

    ui.playback->SetState(ZoPlayerState::Playing);
    EXPECT_FALSE(Enabled(ID_PLAY));
    EXPECT_TRUE(Enabled(ID_PAUSE));
    EXPECT_TRUE(Enabled(ID_STOP));
    // Play/pause is a toggle whose check mark means playing, so pausing clears it again below.
    EXPECT_TRUE(Checked(ID_PLAY_PAUSE));

    ui.playback->SetState(ZoPlayerState::Paused);
    EXPECT_TRUE(Enabled(ID_PLAY));
    EXPECT_FALSE(Enabled(ID_PAUSE));
    EXPECT_FALSE(Checked(ID_PLAY_PAUSE));
}

TEST_F(CommandStateBindingsTest, MuteAndPlayModeChecks) {
    CommandStateBindings bindings(ui.Registry());
    ui.volume->SetMute(true);
    // The volume icon ids form a range that shares one state: muting checks each of them.
    for (UINT id = ID_VOLUME_ICON_FIRST; id <= ID_VOLUME_ICON_LAST; ++id)
        EXPECT_TRUE(Checked(id)) << id;
    EXPECT_FALSE(Enabled(ID_MUTE));
    EXPECT_TRUE(Enabled(ID_UNMUTE));

    ui.env.navigate->SetNavigation(Navigation::Shuffle);
    // The play modes act as a radio group: Shuffle checks the last id and clears the others,
    // including the first, which is checked at the start.
    for (UINT id = ID_NAVIGATE_FIRST; id <= ID_NAVIGATE_LAST; ++id)
        EXPECT_EQ(Checked(id), id == ID_NAVIGATE_LAST) << id;
}

TEST_F(CommandStateBindingsTest, DestroyingTheBindingsEndsTheRules) {
    auto bindings = std::make_unique<CommandStateBindings>(ui.Registry());
    // The states written at construction remain in the double, so the lookups below still find
    // entries. They keep their old values although the volume is muted and a track is added.
    bindings.reset();
    ui.volume->SetMute(true);
    EXPECT_FALSE(Checked(ID_VOLUME_ICON_LAST));
    ui.AddTrack(L"/v/a.mkv");
    EXPECT_FALSE(Enabled(ID_REMOVE_ALL));
}

}  // namespace
