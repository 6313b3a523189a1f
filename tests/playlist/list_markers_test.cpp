/*
 * Drives the two list marks against FakeList, which records row images and running timers in maps
 * that the tests compare. The encoding mark goes from run start to track start, timer ticks and
 * track finish. The playing mark picks its row from the manager's item or the player's item,
 * depending on the player state.
 */
#include "playlist/encoding_mark_animation.h"
#include "playlist/playing_item_mark.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A list of rows by item id with their images and the running timers.
class FakeList final : public ListImageTarget {
public:
    explicit FakeList(std::vector<unsigned long> ids) {
        for (unsigned long id : ids) images[id] = -1;
    }
    // An unknown id is ignored rather than inserted, so a mark set on a missing row leaves the map
    // as it was.
    void SetItemImage(unsigned long itemId, int image) override {
        auto row = images.find(itemId);
        if (row != images.end()) row->second = image;
    }
    void ClearAllImages() override {
        for (auto& row : images) row.second = -1;
    }
    void StartTimer(UINT_PTR timerId, UINT periodMs) override { timers[timerId] = periodMs; }
    void StopTimer(UINT_PTR timerId) override { timers.erase(timerId); }

    std::map<unsigned long, int> images;
    std::map<UINT_PTR, UINT> timers;
};

TEST(EncodingMarkTest, ThirdTrackAnimatesBesideTheFinishedMarksAndANewRunClearsThem) {
    FakeList list({11, 12, 13});
    EncodingMarkAnimation mark(list);
    mark.OnRunStarted();
    mark.OnTrackStarted(11);
    EXPECT_EQ(list.timers, (std::map<UINT_PTR, UINT>{{92, 50}}));
    mark.OnTrackFinished(true);
    EXPECT_TRUE(list.timers.empty());
    mark.OnTrackStarted(12);
    mark.OnTrackFinished(false);
    mark.OnTrackStarted(13);
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{11, 0}, {12, 1}, {13, 2}}));

    // Twenty ticks run the whole cycle back to its first frame; another timer is not the mark's.
    EXPECT_FALSE(mark.OnTimer(91));
    std::vector<int> frames;
    for (int tick = 0; tick < 20; ++tick) {
        ASSERT_TRUE(mark.OnTimer(92));
        frames.push_back(list.images[13]);
    }
    EXPECT_EQ(frames.front(), 3);
    // The track starts on frame 2 and each tick adds one: tick 19 shows 21 and tick 20 wraps to 2.
    // At 50 ms a tick, the cycle takes one second.
    EXPECT_EQ(frames[18], 21);
    EXPECT_EQ(frames.back(), 2);

    mark.OnRunStarted();
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{11, -1}, {12, -1}, {13, -1}}));
}

TEST(EncodingMarkTest, ASkippedTrackEndsWithTheFailureMarkAndAMissingRowIsLeftAlone) {
    FakeList list({5});
    EncodingMarkAnimation mark(list);
    mark.OnTrackStarted(5);
    mark.OnTrackFinished(false);
    EXPECT_EQ(list.images[5], 1);
    EXPECT_EQ(mark.CurrentItemId(), 0u);

    // Row 99 does not exist, yet the animation runs and claims its timer.
    mark.OnTrackStarted(99);
    EXPECT_TRUE(mark.OnTimer(92));
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{5, 1}}));
}

TEST(PlayingItemMarkTest, StoppedMarksTheNextItemAndARunningPlayerTheItemItPlays) {
    FakeList list({1, 2, 3});
    PlayingItemMark mark(list, 2, 1);  // manager's playing item 2, the player holds 1
    // States 0 and 1 mark the item the player holds, here row 1. State 2 marks the manager's item,
    // here row 2, and clears row 1. In these three states the image number equals the state.
    mark.Refresh(0);
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{1, 0}, {2, -1}, {3, -1}}));
    mark.OnPlayerStateChanged(1);
    EXPECT_EQ(list.images[1], 1);
    mark.OnPlayerStateChanged(2);
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{1, -1}, {2, 2}, {3, -1}}));

    // A double-click while stopped moves the stopped image.
    mark.OnPlayingItemChanged(3, 2);
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{1, -1}, {2, -1}, {3, 2}}));
    mark.OnPlayerItemStarted(3, 0);
    mark.OnPlayerStateChanged(0);
    EXPECT_EQ(list.images[3], 0);
    mark.Clear();
    EXPECT_EQ(list.images, (std::map<unsigned long, int>{{1, -1}, {2, -1}, {3, -1}}));
}

}  // namespace
