#include "ui/command_state_bindings.h"

#include "ui/shared/command_ids.h"

#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CommandStateBindingsTest : public ::testing::Test {
protected:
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
    EXPECT_TRUE(Enabled(ID_MUTE));
    EXPECT_TRUE(Checked(ID_NAVIGATE_FIRST));
    EXPECT_FALSE(Checked(ID_NAVIGATE_LAST));
    EXPECT_FALSE(Checked(ID_VOLUME_ICON_LAST));
}

TEST_F(CommandStateBindingsTest, ListSelectionAndFocusRules) {
    CommandStateBindings bindings(ui.Registry());
    const PlaylistItemId a = ui.AddTrack(L"/one/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/one/b.mkv");
    const PlaylistItemId c = ui.AddTrack(L"/two/c.mkv");
    EXPECT_TRUE(Enabled(ID_REMOVE_ALL));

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
    ui.view->Focus(0);
    EXPECT_FALSE(Enabled(ID_PLAY_SELECTED));

    ui.Playlists()->ClearActivePlaylist();
    EXPECT_FALSE(Enabled(ID_REMOVE_ALL));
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
    EXPECT_TRUE(Checked(ID_PLAY_PAUSE));

    ui.playback->SetState(ZoPlayerState::Paused);
    EXPECT_TRUE(Enabled(ID_PLAY));
    EXPECT_FALSE(Enabled(ID_PAUSE));
    EXPECT_FALSE(Checked(ID_PLAY_PAUSE));
}

TEST_F(CommandStateBindingsTest, MuteAndPlayModeChecks) {
    CommandStateBindings bindings(ui.Registry());
    ui.volume->SetMute(true);
    for (UINT id = ID_VOLUME_ICON_FIRST; id <= ID_VOLUME_ICON_LAST; ++id)
        EXPECT_TRUE(Checked(id)) << id;
    EXPECT_FALSE(Enabled(ID_MUTE));
    EXPECT_TRUE(Enabled(ID_UNMUTE));

    ui.env.navigate->SetNavigation(Navigation::Shuffle);
    for (UINT id = ID_NAVIGATE_FIRST; id <= ID_NAVIGATE_LAST; ++id)
        EXPECT_EQ(Checked(id), id == ID_NAVIGATE_LAST) << id;
}

TEST_F(CommandStateBindingsTest, DestroyingTheBindingsEndsTheRules) {
    auto bindings = std::make_unique<CommandStateBindings>(ui.Registry());
    bindings.reset();
    ui.volume->SetMute(true);
    EXPECT_FALSE(Checked(ID_VOLUME_ICON_LAST));
    ui.AddTrack(L"/v/a.mkv");
    EXPECT_FALSE(Enabled(ID_REMOVE_ALL));
}

}  // namespace
