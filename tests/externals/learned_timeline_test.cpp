#include "externals/lav/splitter/lav_learned_timeline.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr REFERENCE_TIME kSecond = 10'000'000;

// Two parts of 3 s, a key frame a second from byte 500 on, 1,000 bytes a second; the second
// part's clock starts again at the join with a shift of 2 s.
std::unique_ptr<LavLearnedTimeline> JoinedTimeline(bool pastTheJoin, bool toTheEnd) {
    auto timeline = std::make_unique<LavLearnedTimeline>();
    for (int second = 0; second < (pastTheJoin ? 6 : 3); ++second) {
        const REFERENCE_TIME shift = second < 3 ? 0 : 2 * kSecond;
        timeline->Mark({500 + second * 1000, second * kSecond, shift});
        timeline->Reach((second + 1) * kSecond, second >= 3);
    }
    if (toTheEnd) {
        timeline->Ended((pastTheJoin ? 6 : 3) * kSecond);
    }
    return timeline;
}

TEST(LearnedTimeline, ASeekStartsFromTheLastPlaceLearnedOrWhereTheDemuxerOrTheEstimatePutsIt) {
    using Way = LavReadFrom::Way;
    const struct {
        const char* name;
        bool pastTheJoin;
        REFERENCE_TIME target;
        Way way;
        int64_t position;
        REFERENCE_TIME shift;
        bool learns;
    } cases[] = {
        {"at the start", false, 0, Way::ByPosition, 0, 0, true},
        {"within the first key frame's", false, kSecond / 2, Way::ByPosition, 0, 0, true},
        {"within the first part", false, 2 * kSecond + kSecond / 2, Way::ByPosition, 2500, 0, true},
        {"within the second part", true, 4 * kSecond + kSecond / 2, Way::ByPosition, 4500,
         2 * kSecond, true},
        {"beyond, no restart learned", false, 5 * kSecond, Way::ByTime, 0, 0, false},
        {"beyond, a restart learned", true, 8 * kSecond, Way::ByEstimate, 8500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LavReadFrom from = JoinedTimeline(c.pastTheJoin, false)->From(c.target, 100'000);
        EXPECT_EQ(from.way, c.way);
        EXPECT_EQ(from.learns, c.learns);
        if (c.way != Way::ByTime) {
            EXPECT_EQ(from.position, c.position);
        }
        EXPECT_EQ(from.shift, c.shift);
        EXPECT_EQ(from.time, c.target);
    }
    // An estimate past the file's end reads its last byte, at the time that byte is estimated at.
    const LavReadFrom last = JoinedTimeline(true, false)->From(50 * kSecond, 9001);
    EXPECT_EQ(last.way, Way::ByEstimate);
    EXPECT_EQ(last.position, 9000);
    EXPECT_EQ(last.time, 8 * kSecond + kSecond / 2);
}

TEST(LearnedTimeline, TheLengthIsTheDemuxersUntilPlayLearnedALongerOneAndExactAtTheEnd) {
    // Before the join the demuxer's stands; past it, what was learned once longer; at the end of
    // a file whose clock started again, the learned one even where the demuxer says more.
    EXPECT_EQ(JoinedTimeline(false, false)->Length(3 * kSecond), 3 * kSecond);
    EXPECT_EQ(JoinedTimeline(true, false)->Length(3 * kSecond), 6 * kSecond);
    EXPECT_EQ(JoinedTimeline(true, false)->Length(9 * kSecond), 9 * kSecond);
    EXPECT_EQ(JoinedTimeline(true, true)->Length(9 * kSecond), 6 * kSecond);
    // A file whose clock ran through keeps the demuxer's.
    EXPECT_EQ(JoinedTimeline(false, true)->Length(3 * kSecond + 1), 3 * kSecond + 1);
    EXPECT_EQ(LavLearnedTimeline().Length(-1), -1);
}

}  // namespace
