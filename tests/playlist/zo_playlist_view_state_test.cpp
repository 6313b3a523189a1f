/*
 * Checks that selected rows, focused row and scroll position are kept per playlist and come back
 * from a binary file. Each test writes through the references the getters return for the playlist
 * active in the manager, ends the store's scope, then reads the file or opens another store. Those
 * inner scopes matter, because the saved bytes are expected only once the writing store is
 * destroyed. The manager outlives the stores, so playlist ids and the active playlist carry over
 * between them.
 */
#include "playlist/zo_playlist_view_state.h"

#include "tests/playlist/manager_environment.h"
#include "tests/support/file_bytes.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/array.hpp>
#include <boost/serialization/boost_array.hpp>
#include <boost/serialization/vector.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

constexpr char kStateName[] = "playlists_state.bin";

// One playlist's state as a plain library-serialised pair, the layout the store's file must keep.
struct PlainState {
    std::vector<int> rows;
    int focused = -1;
    template <class Archive>
    void serialize(Archive& archive, unsigned int) {
        // Rows go before the focus, so an empty state ends in a count and then the focus, which
        // the damaged-file test relies on.
        archive& rows;
        archive& focused;
    }
};

class ViewStateTest : public ::testing::Test {
protected:
    ViewStateTest() {
        env.registry.RegisterFactory("ZoPlaylistMgr",
                                     ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(), "");
        mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
    }

    std::filesystem::path StatePath() const { return env.dir.path() / kStateName; }

    // Playlist 1 gets rows 2 and 5 with the focus on 5 and scroll 340; playlist 2 the focus alone.
    void FillTwoPlaylists(ZoPlaylistViewState& store) {
        // The tests select this playlist by the literal id 2, so call the helper once per test,
        // with playlist 1 active.
        PlaylistId second = mgr->CreatePlaylist(L"second");
        store.GetSelectedRows() = {2, 5};
        store.GetFocusedRow() = 5;
        store.GetScrollPosition() = 340;
        ASSERT_TRUE(mgr->SelectPlaylist(second));
        store.GetFocusedRow() = 7;
        // Later stores start on playlist 1, whose values the tests read without selecting it
        // first.
        ASSERT_TRUE(mgr->SelectPlaylist(1));
    }

    // Declared before mgr, so the manager pointer is released before the environment goes away.
    test::ManagerEnvironment env;
    std::shared_ptr<IZoPlaylistMgr> mgr;
};

TEST_F(ViewStateTest, FirstStartGivesDefaultsAndARestartRestoresEachPlaylist) {
    {
        ZoPlaylistViewState store(&env.registry);
        EXPECT_TRUE(store.GetSelectedRows().empty());
        EXPECT_EQ(store.GetFocusedRow(), -1);
        EXPECT_EQ(store.GetScrollPosition(), 0);
        FillTwoPlaylists(store);
    }
    ZoPlaylistViewState store(&env.registry);
    EXPECT_EQ(store.GetSelectedRows(), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(store.GetFocusedRow(), 5);
    EXPECT_EQ(store.GetScrollPosition(), 340);
    ASSERT_TRUE(mgr->SelectPlaylist(2));
    EXPECT_TRUE(store.GetSelectedRows().empty());
    EXPECT_EQ(store.GetFocusedRow(), 7);
    // Playlist 2 never got a scroll position, so 0 rather than 340 shows the slots are separate.
    EXPECT_EQ(store.GetScrollPosition(), 0);
}

TEST_F(ViewStateTest, FileHasTheLibraryLayoutOfTheTwoArrays) {
    {
        ZoPlaylistViewState store(&env.registry);
        FillTwoPlaylists(store);
    }
    boost::array<int, 99> scrolls{};
    boost::array<PlainState, 99> states;
    // Playlist id n sits at index n - 1: playlist 1 uses slot 0 and playlist 2 slot 1. The other
    // slots keep no rows and focus -1.
    scrolls[0] = 340;
    states[0].rows = {2, 5};
    states[0].focused = 5;
    states[1].focused = 7;
    std::ostringstream expected(std::ios::binary);
    {
        // One archive takes both arrays in file order, and it is closed before the bytes are read.
        boost::archive::binary_oarchive archive(expected);
        archive << scrolls;
        archive << states;
    }
    EXPECT_EQ(test::ReadFileBytes(StatePath()), expected.str());
}

TEST_F(ViewStateTest, DamagedFilesGiveTheDefaultsForEveryPlaylist) {
    {
        ZoPlaylistViewState store(&env.registry);
        FillTwoPlaylists(store);
    }
    std::string whole = test::ReadFileBytes(StatePath());
    // The scroll positions come first, so a cut inside the states must not keep them either.
    // The last state is empty: its 8-byte row count and its focused row end the file. A count of
    // 2^40 rows must be refused before terabytes are asked for.
    std::string hugeCount = whole;
    // The last 12 bytes are the 8-byte count and the 4-byte focus. Byte 5 of the little-endian
    // count is set to 1, giving 2^(8*5) = 2^40. The explicit length 8 keeps the zero bytes, at
    // which a plain C string would stop.
    hugeCount.replace(hugeCount.size() - 12, 8, std::string("\0\0\0\0\0\x01\0\0", 8));
    // Cutting 20 bytes removes the last 12-byte state and 8 bytes of the one before, leaving half
    // of that one's row count.
    for (const std::string& bytes :
         {whole.substr(0, whole.size() - 20), std::string("not an archive"), hugeCount}) {
        env.dir.Write(kStateName, bytes);
        ZoPlaylistViewState store(&env.registry);
        EXPECT_EQ(store.GetScrollPosition(), 0);
        EXPECT_TRUE(store.GetSelectedRows().empty());
        EXPECT_EQ(store.GetFocusedRow(), -1);
        ASSERT_TRUE(mgr->SelectPlaylist(2) || mgr->GetActivePlaylistId() == 2);
        EXPECT_EQ(store.GetFocusedRow(), -1);
        // The next round's first checks expect playlist 1 to be active.
        ASSERT_TRUE(mgr->SelectPlaylist(1));
    }
}

TEST_F(ViewStateTest, AnUnusedStoreAndAStoreWithoutStateLeaveTheFileAlone) {
    // Any save would replace these four bytes, so finding them unchanged proves the unused store
    // wrote nothing.
    env.dir.Write(kStateName, "kept");
    { ZoPlaylistViewState unused(&env.registry); }
    EXPECT_EQ(test::ReadFileBytes(StatePath()), "kept");

    {
        ZoPlaylistViewState store(&env.registry);
        FillTwoPlaylists(store);
    }
    std::string saved = test::ReadFileBytes(StatePath());
    env.SetStoreState(0);
    {
        ZoPlaylistViewState store(&env.registry);
        // The file holds rows 2 and 5 for this playlist, so an empty list shows they were not
        // loaded.
        EXPECT_TRUE(store.GetSelectedRows().empty());
        store.GetFocusedRow() = 9;
    }
    EXPECT_EQ(test::ReadFileBytes(StatePath()), saved);
}

TEST_F(ViewStateTest, ARemovedPlaylistsSlotStaysClearedAlsoWhenRemovedBeforeTheFileIsRead) {
    {
        ZoPlaylistViewState store(&env.registry);
        FillTwoPlaylists(store);
    }
    {
        ZoPlaylistViewState store(&env.registry);
        // No getter has run on this store yet, so a later load must not bring back the removed
        // playlist's focus of 7.
        ASSERT_TRUE(mgr->RemovePlaylist(2));
        EXPECT_EQ(store.GetFocusedRow(), 5);
        // The manager gives out id 2 again, so the new playlist lands in the removed one's slot.
        ASSERT_EQ(mgr->CreatePlaylist(L"again"), 2u);
        ASSERT_TRUE(mgr->SelectPlaylist(2));
        EXPECT_EQ(store.GetFocusedRow(), -1);
    }
    // The cleared slot is what the next run reads too.
    ZoPlaylistViewState store(&env.registry);
    ASSERT_TRUE(mgr->SelectPlaylist(2));
    EXPECT_EQ(store.GetFocusedRow(), -1);
}

TEST_F(ViewStateTest, FocusedItemIdFollowsTheRowInTheActivePlaylist) {
    ZoPlaylistViewState store(&env.registry);
    EXPECT_EQ(store.GetFocusedItemId(), 0u);
    PlaylistItemId first = mgr->AddItem(std::make_shared<PlaylistItem>(), 1);
    PlaylistItemId second = mgr->AddItem(std::make_shared<PlaylistItem>(), 1);
    store.GetFocusedRow() = 1;
    EXPECT_EQ(store.GetFocusedItemId(), second);
    store.GetFocusedRow() = 0;
    EXPECT_EQ(store.GetFocusedItemId(), first);
    // Two items fill rows 0 and 1, so row 2 is just past the end and must give id 0.
    store.GetFocusedRow() = 2;
    EXPECT_EQ(store.GetFocusedItemId(), 0u);
}

}  // namespace
