/*
 * Checks how a playlist keeps its current entry, item ids and item places right while items are
 * added, removed and cleared, and how it picks the next or previous entry in each navigation mode.
 * Indexes count from 0 with -1 for none, while the place stored in an item counts from 1. Ids come
 * from one counter shared by all playlists, and 0 means that there is no such entry. The last test
 * covers the random numbers by themselves.
 */
#include "playlist/playlist.h"

#include "playlist/playlist_proto.h"
#include "playlist/shuffle_random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

namespace {

Playlist MakeList(int count, std::int32_t current) {
    Playlist list;
    for (int i = 0; i < count; ++i) list.AddItem(std::make_shared<PlaylistItem>());
    // Set after the items are added, because the first AddItem makes its item current. The value
    // isn't checked, so a case can start from an index out of range.
    list.currentIndex = current;
    return list;
}

TEST(Playlist, AddingToAnEmptyListMakesTheItemCurrent) {
    Playlist list;
    EXPECT_EQ(list.AddItem(std::make_shared<PlaylistItem>()), 0);
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_EQ(list.AddItem(std::make_shared<PlaylistItem>()), 1);
    EXPECT_EQ(list.currentIndex, 0);
}

TEST(Playlist, ItemIdsGrowAcrossPlaylists) {
    Playlist first;
    Playlist second;
    // A null item still takes a place and an id, which is enough to test the counter.
    first.AddItem(nullptr);
    first.AddItem(nullptr);
    second.AddItem(nullptr);
    EXPECT_EQ(first.GetItemIdAt(1), first.GetItemIdAt(0) + 1);
    EXPECT_EQ(second.GetItemIdAt(0), first.GetItemIdAt(1) + 1);
    EXPECT_EQ(first.FindIndexById(first.GetItemIdAt(1)), 1);
    EXPECT_EQ(first.FindIndexById(second.GetItemIdAt(0)), -1);
    EXPECT_EQ(first.GetItemIdAt(2), 0u);
    EXPECT_EQ(first.GetItemAt(-1), nullptr);
}

TEST(Playlist, IdsTakenFromTwoThreadsAreNeverRepeated) {
    Playlist a;
    Playlist b;
    // Each thread fills its own playlist, so the id counter is all they share. The set drops
    // repeats, so 2000 entries mean 2000 different ids; the join comes first because both lists
    // are read afterwards.
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) b.AddItem(nullptr);
    });
    for (int i = 0; i < 1000; ++i) a.AddItem(nullptr);
    worker.join();
    std::set<PlaylistItemId> ids;
    for (const auto& entry : a.items) ids.insert(entry.id);
    for (const auto& entry : b.items) ids.insert(entry.id);
    EXPECT_EQ(ids.size(), 2000u);
}

TEST(Playlist, RemoveAtKeepsTheCurrentItemWherePossible) {
    struct Case {
        int count;
        std::int32_t current;
        std::int32_t remove;
        bool removed;
        std::int32_t after;
    };
    const Case cases[] = {
        {5, 3, 1, true, 2},    // an entry before the current one: the same item stays current
        {5, 3, 3, true, 2},    // the current entry: the one before it
        {5, 0, 0, true, 0},    // the first and current entry: the new first one
        {1, 0, 0, true, -1},   // the last remaining entry
        {3, 1, -1, false, 1},  // out of range on either side changes nothing
        {3, 1, 3, false, 1},
    };
    for (const Case& c : cases) {
        Playlist list = MakeList(c.count, c.current);
        // Taken before the removal, since the id follows the item while its index may shift. With
        // current 3 and entry 1 removed, the same id must be found at index 2.
        PlaylistItemId before = list.GetItemIdAt(c.current);
        EXPECT_EQ(list.RemoveAt(c.remove), c.removed) << c.remove;
        EXPECT_EQ(list.currentIndex, c.after) << c.remove;
        if (c.remove < c.current) {
            EXPECT_EQ(list.GetItemIdAt(list.currentIndex), before);
        }
    }
}

TEST(Playlist, EachItemKnowsItsPlaceCountedFromOneAcrossRemovals) {
    Playlist list = MakeList(4, 0);
    // Read as the manager leaves them after each removal.
    auto places = [&list] {
        list.NumberItems();
        std::string text;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            text += list.GetItemAt(i)->GetTech("pl_index_in_playlist", "?") + " ";
        return text;
    };
    EXPECT_EQ(places(), "1 2 3 4 ");
    list.RemoveAt(1);
    EXPECT_EQ(places(), "1 2 3 ");
    list.RemoveAt(2);
    EXPECT_EQ(places(), "1 2 ");
    // The stale number must be replaced, not kept: as the third entry this item has to read 3.
    auto stale = std::make_shared<PlaylistItem>();
    stale->SetTech("pl_index_in_playlist", "17");  // as read back from an older file
    list.AddItem(stale);
    EXPECT_EQ(places(), "1 2 3 ");

    // Written without counting after the removals: the writer counts them.
    list.RemoveAt(0);
    list.RemoveAt(0);
    playlist::Playlist message;
    PlaylistToProto(list, message);
    ASSERT_EQ(message.items_size(), 1);
    ASSERT_EQ(message.items(0).tech_size(), 1);
    EXPECT_EQ(message.items(0).tech(0).value(), "1");
}

TEST(Playlist, ClearKeepsTheName) {
    Playlist list = MakeList(3, 2);
    list.name = L"Mine";
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(list.name, L"Mine");
}

TEST(Playlist, NextAndPreviousFollowThePlayOrder) {
    struct Case {
        int count;
        std::int32_t current;
        Navigation mode;
        std::int32_t next;
        std::int32_t previous;
    };
    // With no current entry, InOrder starts at 0. RepeatAll wraps at both ends, an unknown mode
    // stays on the current entry, and an empty list gives -1. The smallest int32 counts as no
    // current entry as well; subtracting one from it would overflow.
    const Case cases[] = {
        {3, 2, Navigation::InOrder, -1, 1},
        {3, 0, Navigation::InOrder, 1, -1},
        {3, -1, Navigation::InOrder, 0, -1},
        {3, 2, Navigation::RepeatAll, 0, 1},
        {3, 0, Navigation::RepeatAll, 1, 2},
        {3, 2, Navigation::RepeatOne, 2, 2},
        {3, 2, Navigation::PlayOne, -1, -1},
        {1, 0, Navigation::Shuffle, 0, -1},
        {0, -1, Navigation::RepeatAll, -1, -1},
        {3, 1, static_cast<Navigation>(9), 1, 1},
        {3, std::numeric_limits<std::int32_t>::min(), Navigation::InOrder, 0, -1},
    };
    for (const Case& c : cases) {
        Playlist list = MakeList(c.count, c.current);
        SCOPED_TRACE(testing::Message() << "count " << c.count << " current " << c.current
                                        << " mode " << static_cast<int>(c.mode));
        EXPECT_EQ(list.GetNextIndex(c.mode), c.next);
        EXPECT_EQ(list.GetPreviousIndex(c.mode), c.previous);
    }
}

TEST(Playlist, ShuffleDrawsAnotherEntryThanTheCurrentOne) {
    Playlist list = MakeList(2, 0);
    int others = 0;
    for (int i = 0; i < 50; ++i) {
        std::int32_t next = list.GetNextIndex(Navigation::Shuffle);
        ASSERT_TRUE(next == 0 || next == 1);
        others += next == 1;
    }
    // Ten equal draws in a row are possible but rare.
    EXPECT_GE(others, 45);
}

TEST(ShuffleRandom, RepeatsTheSameSequenceOnEveryThread) {
    ShuffleRandom random;
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(random.Next(), value);
    int first = 0;
    // The new thread starts its own sequence at 41, whatever was drawn elsewhere. It is joined in
    // the same statement, so the value is written before it is compared.
    std::thread([&] { first = ShuffleRandom::ForThisThread().Next(); }).join();
    EXPECT_EQ(first, 41);
}

}  // namespace
