/*
 * Checks a playlist manager by what it answers and by the exact signals it emits. The fixture
 * starts a fresh manager with storing switched off and connects a log that turns each signal into
 * a line of text. A test sets up its playlists, empties the log with Take(), makes one call and
 * compares the lines that came, order included. Tests therefore depend on emptying the log between
 * steps, as lines left over from the setup would show up in the next comparison. The last test
 * asks an empty registry for its components and needs no fixture.
 */
#include "playlist/zo_playlist_mgr.h"

#include "app/i_zo_playback.h"
#include "tests/playlist/manager_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records every signal of a manager as one line each, in emission order.
class SignalLog {
public:
    // Connects one slot for each signal the tests look at. The slots copy the small helpers below,
    // and through them hold this object's address, so a log has to stay where it was made; the
    // fixture keeps it on the heap.
    explicit SignalLog(IZoPlaylistMgr& mgr) {
        auto add = [this](std::string line) { lines.push_back(std::move(line)); };
        auto id = [](auto value) { return std::to_string(value); };
        // Slots run in the order of connecting. A listener that a test connects later at the back
        // is called after the log, so the log has its line even if that listener throws.
        auto at = boost::signals2::at_back;
        mgr.ConnectPlaylistAdded(
            [=](const PlaylistAddedData* d) {
                add("PlaylistAdded " + id(d->playlistId) + " after " + id(d->afterPlaylistId));
            },
            at);
        mgr.ConnectPlaylistRenamed(
            [=](PlaylistId p, const std::wstring&) { add("PlaylistRenamed " + id(p)); }, at);
        mgr.ConnectPlaylistRemoved([=](PlaylistId p) { add("PlaylistRemoved " + id(p)); }, at);
        mgr.ConnectActivePlaylistChanging([=] { add("ActivePlaylistChanging"); }, at);
        mgr.ConnectActivePlaylistChanged([=] { add("ActivePlaylistChanged"); }, at);
        mgr.ConnectItemAdded(
            [=](const ItemAddedData* d) {
                add("ItemAdded " + id(d->itemId) + " after " + id(d->afterItemId));
            },
            at);
        mgr.ConnectItemRemoved([=](PlaylistItemId i) { add("ItemRemoved " + id(i)); }, at);
        mgr.ConnectBulkRemove([=](bool on) { add(on ? "BulkRemove on" : "BulkRemove off"); }, at);
        mgr.ConnectItemsCleared([=] { add("ItemsCleared"); }, at);
        mgr.ConnectItemCountChanged([=](std::int32_t n) { add("ItemCountChanged " + id(n)); }, at);
        mgr.ConnectItemChanged(
            [=](const PlaylistItemPtr&, PlaylistItemId i) { add("ItemChanged " + id(i)); }, at);
        mgr.ConnectPlayingItemChanged(
            [=](const PlaylistItemPtr& item, PlaylistItemId i) {
                // A null item is marked as "empty", which tells "nothing plays any more" from a
                // change to an item.
                add("PlayingItemChanged " + id(i) + (item ? "" : " empty"));
            },
            at);
        mgr.ConnectPlayingPlaylistChanged([=] { add("PlayingPlaylistChanged"); }, at);
        mgr.ConnectNavigationChanged([=] { add("NavigationChanged"); }, at);
    }
    // Hands the lines over and leaves the log empty, so each comparison covers just what was
    // emitted since the last call.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

std::string Id(PlaylistItemId id) { return std::to_string(id); }

class PlaylistMgrTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before the manager is made, so that it starts without reading a file.
        env.SetStoreState(0);
        mgr = env.MakeManager();
        // Connected after construction; signals emitted while the manager was being built are not
        // part of the log.
        log = std::make_unique<SignalLog>(*mgr);
    }
    void TearDown() override {
        log.reset();
        mgr.reset();
    }
    // Adds blank items and throws their signals away. In an empty playing playlist the first one
    // starts to play, so tests using this begin with ids[0] as the playing item.
    std::vector<PlaylistItemId> AddItems(int count) {
        std::vector<PlaylistItemId> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(mgr->AddItem(std::make_shared<PlaylistItem>(), 0));
        log->Take();
        return ids;
    }
    // The active playlist's ids in their order, each with the place its entry tells.
    std::vector<std::pair<PlaylistItemId, std::string>> Listed() {
        std::vector<std::pair<PlaylistItemId, std::string>> listed;
        for (std::int32_t i = 0; i < mgr->GetItemCount(); ++i) {
            PlaylistItemId id = 0;
            // "?" shows up in a comparison when an entry carries no place at all.
            std::string place = mgr->GetItemAt(i, &id)->GetTech("pl_index_in_playlist", "?");
            listed.emplace_back(id, place);
        }
        return listed;
    }

    test::ManagerEnvironment env;
    std::unique_ptr<ZoPlaylistMgr> mgr;
    std::unique_ptr<SignalLog> log;
};

TEST_F(PlaylistMgrTest, FreshManagerHasOneActivePlayingPlaylist) {
    EXPECT_EQ(mgr->GetPlaylistCount(), 1);
    std::wstring name;
    EXPECT_TRUE(mgr->GetPlaylistName(1, name));
    EXPECT_EQ(name, L"New Playlist");
    EXPECT_EQ(mgr->GetActivePlaylistId(), 1u);
    EXPECT_EQ(mgr->GetPlayingPlaylistId(), 1u);
    // With storing off, a manager that starts leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(env.FilePath()));
}

// The first item has no predecessor, hence "after 0", and becomes the playing one before the count
// is announced. The second leaves the playing item alone but gives it a next entry, and
// NavigationChanged follows.
TEST_F(PlaylistMgrTest, AddingToThePlayingPlaylistMakesTheFirstItemPlay) {
    auto item = std::make_shared<PlaylistItem>();
    PlaylistItemId first = mgr->AddItem(item, 0);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(log->Take(), (Lines{"ItemAdded " + Id(first) + " after 0",
                                  "PlayingItemChanged " + Id(first), "ItemCountChanged 1"}));
    PlaylistItemId second = mgr->AddItem(std::make_shared<PlaylistItem>(), 0);
    EXPECT_EQ(log->Take(), (Lines{"ItemAdded " + Id(second) + " after " + Id(first),
                                  "ItemCountChanged 2", "NavigationChanged"}));
    PlaylistItemId playing = 0;
    EXPECT_EQ(mgr->GetPlayingItem(&playing), item);
    EXPECT_EQ(playing, first);
    EXPECT_EQ(mgr->GetItemById(second), mgr->GetItemAt(1, &playing));
    EXPECT_EQ(playing, second);
    // Place 2 is past the end of two items. The id is set to 0 as well, so the value from the call
    // before does not linger.
    EXPECT_EQ(mgr->GetItemAt(2, &playing), nullptr);
    EXPECT_EQ(playing, 0u);
}

TEST_F(PlaylistMgrTest, ClearingThePlayingPlaylistStopsThePlayingItem) {
    AddItems(2);
    mgr->ClearActivePlaylist();
    EXPECT_EQ(log->Take(), (Lines{"ItemsCleared", "PlayingItemChanged 0 empty",
                                  "ItemCountChanged 0", "NavigationChanged"}));
    // The playlist is empty already, so a second clearing has nothing to announce.
    mgr->ClearActivePlaylist();
    EXPECT_TRUE(log->Take().empty());
}

// Goes from three items down to none. Without ids[1] the entry before it, ids[0], plays. When
// ids[0] goes there is none before it, so the following one, ids[2], takes over. After the last
// removal nothing plays, and NavigationChanged is missing because a lone item had no neighbour to
// move to either.
TEST_F(PlaylistMgrTest, RemovingThePlayingItemPlaysTheOneBeforeIt) {
    auto ids = AddItems(3);
    ASSERT_TRUE(mgr->SetPlayingItem(1, ids[1]));
    log->Take();
    // Each removal is a burst of one.
    mgr->RemoveItem(ids[1]);
    EXPECT_EQ(log->Take(), (Lines{"BulkRemove on", "ItemRemoved " + Id(ids[1]),
                                  "PlayingItemChanged " + Id(ids[0]), "ItemCountChanged 2",
                                  "BulkRemove off", "NavigationChanged"}));
    // This id was removed a moment ago; an unknown id does not even open a burst.
    mgr->RemoveItem(ids[1]);
    EXPECT_TRUE(log->Take().empty());
    mgr->RemoveItem(ids[0]);
    EXPECT_EQ(log->Take(), (Lines{"BulkRemove on", "ItemRemoved " + Id(ids[0]),
                                  "PlayingItemChanged " + Id(ids[2]), "ItemCountChanged 1",
                                  "BulkRemove off", "NavigationChanged"}));
    mgr->RemoveItem(ids[2]);
    EXPECT_EQ(log->Take(),
              (Lines{"BulkRemove on", "ItemRemoved " + Id(ids[2]), "PlayingItemChanged 0 empty",
                     "ItemCountChanged 0", "BulkRemove off"}));
}

// Removing many items is one burst, last place first, whatever order the ids come in: the places,
// the playing item and the count follow once, at its end.
TEST_F(PlaylistMgrTest, RemovingSeveralItemsIsOneBurstThatCountsThePlacesOnce) {
    auto ids = AddItems(5);
    ASSERT_TRUE(mgr->SetPlayingItem(1, ids[3]));
    log->Take();
    // Mixes an unknown id and a repeated one into the request. Two items go, the one at the later
    // place first, although ids[1] is named first.
    mgr->RemoveItems({ids[1], 424242, ids[3], ids[1]});
    // ids[3] was playing, and the entry before it that is left is ids[2]. It has neighbours on
    // both sides, as ids[3] had, so no NavigationChanged is expected.
    EXPECT_EQ(log->Take(),
              (Lines{"BulkRemove on", "ItemRemoved " + Id(ids[3]), "ItemRemoved " + Id(ids[1]),
                     "PlayingItemChanged " + Id(ids[2]), "ItemCountChanged 3", "BulkRemove off"}));
    // The places are counted from 1 and have no gaps after the removal.
    EXPECT_EQ(Listed(), (std::vector<std::pair<PlaylistItemId, std::string>>{
                            {ids[0], "1"}, {ids[2], "2"}, {ids[4], "3"}}));

    // Nothing there to remove: nothing announced.
    mgr->RemoveItems({ids[1], 424242});
    mgr->RemoveItems({});
    EXPECT_TRUE(log->Take().empty());
}

// A listener that throws breaks the burst off, and its exception goes on to the caller; the burst
// still ends as it does otherwise, with the places, the playing item and the count of what is
// left, also when the listeners of its end throw in turn.
TEST_F(PlaylistMgrTest, ABurstThatAListenerBreaksOffStillReportsWhatIsLeft) {
    // Each row removes the items at places 3 and 1 of five while the one at place 3 plays. When
    // the first listener call throws, only place 3 is gone; when the second does, both are. The
    // first exception is the one that reaches the caller: a later one from the end of the burst
    // does not replace it, and if only the end throws, the playing item's listener comes first.
    const struct {
        const char* what;
        int throwAt;     // the removal whose listener throws, counted from 1; 0 for none
        bool endThrows;  // the listeners of the playing item, the count and the burst's end throw
        const char* caught;
        std::vector<int> removed;  // places in ids, in the order of their removal
    } cases[] = {
        {"the first removal's listener throws", 1, false, "ItemRemoved", {3}},
        {"the last removal's listener throws", 2, false, "ItemRemoved", {3, 1}},
        {"the listeners of the end throw as well", 1, true, "ItemRemoved", {3}},
        {"only the listeners of the end throw", 0, true, "PlayingItemChanged", {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left over, so each row begins with five new items.
        mgr->ClearActivePlaylist();
        auto ids = AddItems(5);
        ASSERT_TRUE(mgr->SetPlayingItem(1, ids[3]));
        log->Take();
        // The signal's name goes into the message, which lets the check below tell which
        // listener's exception got through.
        auto fail = [](const std::string& signal) {
            throw std::runtime_error(signal + " listener failed");
        };
        const auto at = boost::signals2::at_back;
        int removals = 0;
        // The scoped connections disconnect at the end of each row. The list is declared after the
        // variables its slots refer to and is therefore destroyed before them.
        std::vector<boost::signals2::scoped_connection> failing;
        failing.emplace_back(mgr->ConnectItemRemoved(
            [&](PlaylistItemId) {
                // A throwAt of 0 never matches, because the counter is raised before the
                // comparison.
                if (++removals == c.throwAt) fail("ItemRemoved");
            },
            at));
        if (c.endThrows) {
            failing.emplace_back(mgr->ConnectPlayingItemChanged(
                [&](const PlaylistItemPtr&, PlaylistItemId) { fail("PlayingItemChanged"); }, at));
            failing.emplace_back(
                mgr->ConnectItemCountChanged([&](std::int32_t) { fail("ItemCountChanged"); }, at));
            failing.emplace_back(mgr->ConnectBulkRemove(
                [&](bool on) {
                    // The opening signal passes; only the one that ends the burst throws.
                    if (!on) fail("BulkRemove");
                },
                at));
        }

        std::string caught;
        try {
            mgr->RemoveItems({ids[1], ids[3]});
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        EXPECT_EQ(caught, std::string(c.caught) + " listener failed");

        // Builds the expected remainder with new places. With place 3 removed, items 0, 1, 2 and 4
        // get "1" to "4"; the size is taken before the entry is added, hence the + 1.
        std::vector<std::pair<PlaylistItemId, std::string>> left;
        for (int i = 0; i < 5; ++i)
            if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end())
                left.emplace_back(ids[i], std::to_string(left.size() + 1));
        EXPECT_EQ(Listed(), left);
        // The entry before the removed one plays; the listeners heard it and the count.
        PlaylistItemId playing = 0;
        EXPECT_NE(mgr->GetPlayingItem(&playing), nullptr);
        EXPECT_EQ(playing, ids[2]);
        // The full sequence is expected in each row, including the rows where listeners of the end
        // throw: one failing signal must not keep the following ones from being sent.
        Lines heard{"BulkRemove on"};
        for (int i : c.removed) heard.push_back("ItemRemoved " + Id(ids[i]));
        heard.push_back("PlayingItemChanged " + Id(ids[2]));
        heard.push_back("ItemCountChanged " + std::to_string(left.size()));
        heard.push_back("BulkRemove off");
        EXPECT_EQ(log->Take(), heard);
    }
}

// The return value tells whether the item is the playing one afterwards, not whether something
// changed: ids[0] plays already, so the call succeeds silently. An unknown playlist or item fails,
// also silently.
TEST_F(PlaylistMgrTest, SettingTheItemThatPlaysAlreadyEmitsNothing) {
    auto ids = AddItems(2);
    EXPECT_TRUE(mgr->SetPlayingItem(1, ids[0]));
    EXPECT_TRUE(log->Take().empty());
    EXPECT_FALSE(mgr->SetPlayingItem(7, ids[1]));
    EXPECT_FALSE(mgr->SetPlayingItem(1, 999999));
    EXPECT_TRUE(log->Take().empty());
    EXPECT_TRUE(mgr->SetPlayingItem(1, ids[1]));
    EXPECT_EQ(log->Take(), (Lines{"PlayingItemChanged " + Id(ids[1]), "NavigationChanged"}));
}

// ids[0] plays, so its change is reported twice, once as an item and once as the playing item. The
// unknown id at the end adds no line.
TEST_F(PlaylistMgrTest, NotifyItemChangedAlsoReachesThePlayingItemListeners) {
    auto ids = AddItems(2);
    mgr->NotifyItemChanged(ids[1]);
    mgr->NotifyItemChanged(ids[0]);
    mgr->NotifyItemChanged(424242);
    EXPECT_EQ(log->Take(), (Lines{"ItemChanged " + Id(ids[1]), "ItemChanged " + Id(ids[0]),
                                  "PlayingItemChanged " + Id(ids[0])}));
}

// Each row starts with three items and the one at `start` playing.
TEST_F(PlaylistMgrTest, MovesThroughThePlayingPlaylistInThePlayOrder) {
    // nextMoves and previousMoves are the expected return values; afterNext and afterPrevious are
    // the places in ids that play afterwards, each move being made from start.
    struct Case {
        Navigation mode;
        int start;
        bool nextMoves;
        int afterNext;  // -1: any other entry
        bool previousMoves;
        int afterPrevious;
    };
    // At place 2 of 0 to 2, InOrder has no next entry and stays, while RepeatAll goes on to 0;
    // from 0, RepeatAll goes back to 2. RepeatOne reports a move to the next although the same
    // item stays.
    const Case cases[] = {
        {Navigation::InOrder, 2, false, 2, true, 1},   {Navigation::InOrder, 0, true, 1, false, 0},
        {Navigation::RepeatAll, 2, true, 0, true, 1},  {Navigation::RepeatAll, 0, true, 1, true, 2},
        {Navigation::RepeatOne, 1, true, 1, false, 1}, {Navigation::PlayOne, 1, false, 1, false, 1},
        {Navigation::Shuffle, 0, true, -1, false, 0},
    };
    auto ids = AddItems(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " from " << c.start);
        // Changing the mode and setting the start may both emit signals; the log is emptied after
        // them so that only the move is counted.
        env.navigate->SetNavigation(c.mode);
        ASSERT_TRUE(mgr->SetPlayingItem(1, ids[c.start]));
        log->Take();
        PlaylistItemId peeked = 0;
        // Done before the move, so that the entry foretold can be compared with the one reached.
        // For Shuffle the choice is left open. Where no move is possible the id is 0.
        mgr->PeekAdjacentItem(true, &peeked);
        if (c.mode != Navigation::Shuffle) {
            EXPECT_EQ(peeked, c.nextMoves ? ids[c.afterNext] : 0u);
        }
        EXPECT_EQ(mgr->MoveToNextItem(), c.nextMoves);
        PlaylistItemId playing = 0;
        mgr->GetPlayingItem(&playing);
        if (c.afterNext >= 0) {
            EXPECT_EQ(playing, ids[c.afterNext]);
        } else {
            EXPECT_NE(playing, ids[c.start]);
        }
        const Lines lines = log->Take();
        // rfind with position 0 matches only at the start of a line, which makes it a test for the
        // prefix.
        const auto announced = std::count_if(
            lines.begin(), lines.end(),
            [](const std::string& line) { return line.rfind("PlayingItemChanged", 0) == 0; });
        // One announcement if another item plays now, none if the item stayed, even where the move
        // counted as successful.
        EXPECT_EQ(announced, playing != ids[c.start] ? 1 : 0);

        // The move to the next entry may have left the start, so it is set again before going the
        // other way.
        ASSERT_TRUE(mgr->SetPlayingItem(1, ids[c.start]));
        EXPECT_EQ(mgr->MoveToPreviousItem(), c.previousMoves);
        mgr->GetPlayingItem(&playing);
        EXPECT_EQ(playing, ids[c.afterPrevious]);
    }
}

// With the first of three items playing, the switch to RepeatOne is announced once.
// HasPreviousItem then answers true although MoveToPreviousItem returns false, so callers cannot
// take one for the other.
TEST_F(PlaylistMgrTest, RepeatOneMovesOnWithoutAnnouncingTheSameItem) {
    auto ids = AddItems(3);
    env.navigate->SetNavigation(Navigation::RepeatOne);
    EXPECT_EQ(log->Take(), (Lines{"NavigationChanged"}));
    EXPECT_TRUE(mgr->MoveToNextItem());
    EXPECT_TRUE(log->Take().empty());
    EXPECT_TRUE(mgr->HasNextItem());
    EXPECT_TRUE(mgr->HasPreviousItem());
    EXPECT_FALSE(mgr->MoveToPreviousItem());
}

// The number in a default name goes with the id. Once playlist 3 is removed, its id is the lowest
// free one, and the next playlist gets both the id and the name "New Playlist (3)". A given name
// is used as it is, and creating a playlist does not select it.
TEST_F(PlaylistMgrTest, NewPlaylistsTakeTheLowestFreeIdAndANumberedName) {
    EXPECT_EQ(mgr->CreatePlaylist(L""), 2u);
    EXPECT_EQ(mgr->CreatePlaylist(L""), 3u);
    EXPECT_EQ(mgr->CreatePlaylist(L""), 4u);
    EXPECT_EQ(log->Take(), (Lines{"PlaylistAdded 2 after 1", "PlaylistAdded 3 after 2",
                                  "PlaylistAdded 4 after 3"}));
    std::wstring name;
    PlaylistId id = 0;
    EXPECT_TRUE(mgr->GetPlaylistAt(3, id, name));
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(name, L"New Playlist (4)");
    EXPECT_TRUE(mgr->RemovePlaylist(3));
    EXPECT_EQ(mgr->CreatePlaylist(L""), 3u);
    EXPECT_TRUE(mgr->GetPlaylistName(3, name));
    EXPECT_EQ(name, L"New Playlist (3)");
    EXPECT_EQ(mgr->CreatePlaylist(L"Mine"), 5u);
    EXPECT_EQ(mgr->GetActivePlaylistId(), 1u);
}

// Playlist 1 exists from the start, so the loop adds 98 more. The next request returns 0, which is
// no valid id, and emits nothing.
TEST_F(PlaylistMgrTest, At99PlaylistsNoneIsCreated) {
    for (int i = 2; i <= 99; ++i) ASSERT_EQ(mgr->CreatePlaylist(L"p"), static_cast<PlaylistId>(i));
    log->Take();
    EXPECT_EQ(mgr->CreatePlaylist(L""), 0u);
    EXPECT_TRUE(log->Take().empty());
}

TEST_F(PlaylistMgrTest, RemovingTheActivePlaylistSelectsTheNextOneFirst) {
    mgr->CreatePlaylist(L"two");
    mgr->CreatePlaylist(L"three");
    mgr->AddItem(std::make_shared<PlaylistItem>(), 3);
    ASSERT_TRUE(mgr->SelectPlaylist(2));
    log->Take();
    // Selecting the playlist that is active already succeeds without a signal.
    EXPECT_TRUE(mgr->SelectPlaylist(2));
    EXPECT_TRUE(log->Take().empty());

    EXPECT_TRUE(mgr->RemovePlaylist(2));
    // The selection moves to playlist 3 before the removal is announced, so listeners of
    // PlaylistRemoved already find a valid active playlist. The count 1 is that of playlist 3,
    // which got an item above.
    EXPECT_EQ(log->Take(), (Lines{"ActivePlaylistChanging", "ActivePlaylistChanged",
                                  "ItemCountChanged 1", "PlaylistRemoved 2"}));
    EXPECT_EQ(mgr->GetActivePlaylistId(), 3u);
    EXPECT_EQ(mgr->GetPlayingPlaylistId(), 1u);
    EXPECT_EQ(mgr->GetItemCount(), 1);
}

TEST_F(PlaylistMgrTest, RemovingThePlayingPlaylistHandsPlayingToTheActiveOne) {
    mgr->CreatePlaylist(L"two");
    PlaylistItemId item = mgr->AddItem(std::make_shared<PlaylistItem>(), 2);
    ASSERT_TRUE(mgr->SelectPlaylist(2));
    log->Take();
    EXPECT_TRUE(mgr->RemovePlaylist(1));
    // Playlist 2 was active before, so the active playlist is not announced. Playing passes to it
    // after the removal, and its item becomes the playing one.
    EXPECT_EQ(log->Take(), (Lines{"PlaylistRemoved 1", "PlayingPlaylistChanged",
                                  "PlayingItemChanged " + Id(item)}));
    EXPECT_EQ(mgr->GetPlayingPlaylistId(), 2u);
    // Playlist 2 is the only one left and cannot be removed, which keeps at least one playlist in
    // the manager.
    EXPECT_FALSE(mgr->RemovePlaylist(2));
    EXPECT_FALSE(mgr->RemovePlaylist(77));
}

TEST_F(PlaylistMgrTest, AddingToAnotherPlaylistLeavesThePlayingItemAlone) {
    mgr->CreatePlaylist(L"two");
    log->Take();
    PlaylistItemId id = mgr->AddItem(std::make_shared<PlaylistItem>(), 2);
    // Playlist 2 is neither active nor playing, so there is no count and no playing item to
    // report; the count signal and GetItemCount belong to the active playlist.
    EXPECT_EQ(log->Take(), (Lines{"ItemAdded " + Id(id) + " after 0"}));
    EXPECT_EQ(mgr->GetItemCount(), 0);
    // There is no playlist 50, and the id 0 says that nothing was added.
    EXPECT_EQ(mgr->AddItem(std::make_shared<PlaylistItem>(), 50), 0u);
}

// The same name again and an unknown playlist both pass without a signal, so listeners hear of a
// rename only when the name differs.
TEST_F(PlaylistMgrTest, RenameSignalsOnlyARealChange) {
    mgr->RenamePlaylist(1, L"New Playlist");
    mgr->RenamePlaylist(9, L"x");
    EXPECT_TRUE(log->Take().empty());
    mgr->RenamePlaylist(1, L"Films");
    EXPECT_EQ(log->Take(), (Lines{"PlaylistRenamed 1"}));
    std::wstring name;
    mgr->GetPlaylistName(1, name);
    EXPECT_EQ(name, L"Films");
}

// Nothing is registered, yet each component asked for can be called: counts and ids are 0, items
// are null, and connecting returns a connection that is not connected.
TEST(PlaylistMgrNullObject, AnswersNeutrally) {
    ZoProgramMgr registry;
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(&registry).Get();
    EXPECT_EQ(mgr->GetPlaylistCount(), 0);
    EXPECT_EQ(mgr->CreatePlaylist(L"x"), 0u);
    EXPECT_EQ(mgr->AddItem(std::make_shared<PlaylistItem>(), 0), 0u);
    EXPECT_EQ(mgr->GetPlayingItem(nullptr), nullptr);
    EXPECT_FALSE(mgr->MoveToNextItem());
    EXPECT_FALSE(
        mgr->ConnectItemAdded([](const ItemAddedData*) {}, boost::signals2::at_back).connected());

    // The preview's components, which the manager and the playlist view ask.
    auto playback = ComponentAccessor<IZoPlayback>(&registry).Get();
    EXPECT_EQ(playback->GetDuration(), -1.0f);
    EXPECT_EQ(playback->GetPosition(), 0.0f);
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Stopped);
    ULONG id = 7;
    EXPECT_EQ(playback->GetCurrentItem(&id), nullptr);
    auto navigate = ComponentAccessor<IZoPlaybackNavigate>(&registry).Get();
    // The setting has no effect on this object, which goes on answering InOrder.
    navigate->SetNavigation(Navigation::Shuffle);
    EXPECT_EQ(navigate->GetNavigation(), Navigation::InOrder);
    EXPECT_FALSE(
        navigate->ConnectNavigationChanged([](const Navigation&) {}, boost::signals2::at_back)
            .connected());
}

}  // namespace
