#include "app/decode_refusals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// Stands for a frame among the decoder's answers.
constexpr int kFrame = 0;
// FFmpeg's codes: AVERROR_INVALIDDATA, AVERROR(EPERM), AVERROR(ENOMEM).
constexpr int kInvalidData = -1094995529;
constexpr int kNotPermitted = -EPERM;
constexpr int kOutOfMemory = -ENOMEM;

struct Answers {
    int code;  // a refusal's, or kFrame
    int times;
};

TEST(DecodeRefusals, RefusedPacketsAreDamageUntilNoLaterPacketCanCureThem) {
    constexpr int kMost = DecodeRefusals::kMostInARow;
    const struct {
        const char* name;
        std::vector<Answers> answers;
        int dropped;   // refusals borne as damage before the first that ends the stream
        bool ends;     // a refusal ended the stream
        int atTheEnd;  // UndecodedAtEnd() after the answers
    } cases[] = {
        {"one damaged packet", {{kFrame, 3}, {kNotPermitted, 1}, {kFrame, 3}}, 1, false, 0},
        {"many in a row", {{kFrame, 1}, {kInvalidData, kMost + 1}}, kMost, true, 0},
        {"a frame resets",
         {{kNotPermitted, kMost}, {kFrame, 1}, {kInvalidData, kMost}},
         2 * kMost,
         false,
         0},
        {"out of memory at once", {{kFrame, 1}, {kOutOfMemory, 1}}, 0, true, 0},
        {"none decoded by the end",
         {{kInvalidData, 2}, {kNotPermitted, 3}},
         5,
         false,
         kNotPermitted},
        {"nothing came", {}, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRefusals refusals;
        int dropped = 0;
        bool ended = false;
        for (const Answers& a : c.answers) {
            for (int i = 0; i < a.times && !ended; ++i) {
                if (a.code == kFrame) {
                    refusals.FrameDecoded();
                } else if (refusals.Refused(a.code)) {
                    ++dropped;
                } else {
                    ended = true;
                }
            }
        }
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(refusals.UndecodedAtEnd(), c.atTheEnd);
    }
}

}  // namespace
