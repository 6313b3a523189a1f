#include "app/time_jump.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeJump, TheFramesAfterAJumpTellItFromAWrongTime) {
    // Frames of 10 units; the stream stood at 100; a span of 50.
    constexpr std::int64_t from = 100, span = 50;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const auto frames = [](std::initializer_list<std::optional<std::int64_t>> starts) {
        std::vector<TimedFrame> list;
        for (const auto& start : starts) list.push_back({start, 10});
        return list;
    };
    const std::optional<std::int64_t> none;
    struct Case {
        const char* name;
        std::vector<TimedFrame> frames;
        bool ending;
        JumpVerdict verdict;
    };
    const Case cases[] = {
        {"nothing after it yet", frames({500}), false, JumpVerdict::Undecided},
        {"nothing after it at the end", frames({500}), true, JumpVerdict::Wrong},
        {"going on, not long enough yet", frames({500, 510, 520}), false, JumpVerdict::Undecided},
        {"going on for the span", frames({500, 510, 520, 530, 540}), false, JumpVerdict::Jumped},
        // Nothing confirms a jump that the stream's end cuts short: a wrong time at the very end
        // is put in place like any other.
        {"going on for less than the span to the end", frames({500, 510}), true,
         JumpVerdict::Wrong},
        {"the next back where the stream stood", frames({500, 110}), false, JumpVerdict::Wrong},
        {"a run of wrong times, then back", frames({500, 510, 520, 140}), false,
         JumpVerdict::Wrong},
        {"frames sharing the wrong time, then back", frames({500, 500, 500, 140}), false,
         JumpVerdict::Wrong},
        {"gone back, going on", frames({-400, -390, -380, -370, -360}), false, JumpVerdict::Jumped},
        {"gone back, then where the stream stood", frames({-400, 110}), false, JumpVerdict::Wrong},
        {"a further gap after it", frames({500, 900, 910, 920, 930}), false, JumpVerdict::Jumped},
        {"frames without a time tell nothing", frames({500, none, none, none, none, none}), false,
         JumpVerdict::Undecided},
        {"nor do they confirm it at the end", frames({500, none, none, none, none, none}), true,
         JumpVerdict::Wrong},
        {"but they count where the frames after them lie", frames({500, none, none, 530, 540}),
         false, JumpVerdict::Jumped},
        {"the jumped frame without a time", frames({none, 110}), false, JumpVerdict::Wrong},
        {"far past anything, then back", frames({most, 110}), false, JumpVerdict::Wrong},
        {"far behind anything, then back", frames({least, 110}), false, JumpVerdict::Wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JudgeJump(c.frames, from, span, c.ending), c.verdict);
    }
    // Where the stream stood known only to within 20: a gap after the jump that lands nearer it
    // than the jump's way, but 30 off, confirms the jump; one within 20 goes back there.
    const auto gapAfter = frames({-400, -390, 150, 160, 170});
    EXPECT_EQ(JudgeJump(gapAfter, from, span, false, 20), JumpVerdict::Jumped);
    EXPECT_EQ(JudgeJump(gapAfter, from, span, false), JumpVerdict::Wrong);
    EXPECT_EQ(JudgeJump(frames({-400, -390, 125}), from, span, false, 20), JumpVerdict::Wrong);
}

}  // namespace
