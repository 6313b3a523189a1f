#include "app/decode_refusals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

// Stand for a frame and for a flush (a seek) among the decoder's answers.
constexpr int kFrame = 0;
constexpr int kFlush = 1;
// FFmpeg's codes: AVERROR_INVALIDDATA, AVERROR(EPERM), AVERROR(ENOMEM).
constexpr int kInvalidData = -1094995529;
constexpr int kNotPermitted = -EPERM;
constexpr int kOutOfMemory = -ENOMEM;

struct Answers {
    int code;  // a refusal's, kFrame or kFlush
    int times;
};

TEST(DecodeRefusals, RefusedPacketsAreDamageUntilNoLaterPacketCanCureThem) {
    constexpr int kMost = DecodeRefusals::kMostInARow;
    const struct {
        const char* name;
        std::vector<Answers> answers;
        int dropped;               // refusals borne as damage before the first that ends the stream
        bool ends;                 // a refusal ended the stream
        int atTheEnd;              // UndecodedAtEnd() after the answers
        bool untilTheEnd = false;  // a conversion's rule
    } cases[] = {
        {"one damaged packet", {{kFrame, 3}, {kNotPermitted, 1}, {kFrame, 3}}, 1, false, 0},
        {"many in a row before the first frame",
         {{kInvalidData, kMost + 1}},
         kMost,
         true,
         kInvalidData},
        {"many in a row once frames came",
         {{kFrame, 1}, {kInvalidData, 3 * kMost}, {kFrame, 1}, {kNotPermitted, 2 * kMost}},
         5 * kMost,
         false,
         0},
        {"a frame ends the bound",
         {{kNotPermitted, kMost}, {kFrame, 1}, {kInvalidData, 2 * kMost}},
         3 * kMost,
         false,
         0},
        {"a flush keeps that frames came",
         {{kFrame, 1}, {kFlush, 1}, {kInvalidData, 2 * kMost}},
         2 * kMost,
         false,
         0},
        {"a flush before the first frame counts anew",
         {{kInvalidData, kMost}, {kFlush, 1}, {kInvalidData, kMost + 1}},
         2 * kMost,
         true,
         kInvalidData},
        {"out of memory at once", {{kFrame, 1}, {kOutOfMemory, 1}}, 0, true, 0},
        {"none decoded by the end",
         {{kInvalidData, 2}, {kNotPermitted, 3}},
         5,
         false,
         kNotPermitted},
        {"nothing came", {}, 0, false, 0},
        // A conversion reads on: what decodes after a damaged start is kept.
        {"many in a row before the first frame, until the end",
         {{kInvalidData, 3 * kMost}, {kFrame, 1}},
         3 * kMost,
         false,
         0,
         true},
        {"none decoded by the end, until the end",
         {{kInvalidData, 3 * kMost}},
         3 * kMost,
         false,
         kInvalidData,
         true},
        {"out of memory, until the end", {{kOutOfMemory, 1}}, 0, true, kOutOfMemory, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRefusals refusals(c.untilTheEnd);
        int dropped = 0;
        bool ended = false;
        for (const Answers& a : c.answers) {
            for (int i = 0; i < a.times && !ended; ++i) {
                if (a.code == kFlush) {
                    refusals.Flushed();
                    continue;
                }
                refusals.PacketSent();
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
        EXPECT_EQ(refusals.Dropped(), c.dropped);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(refusals.UndecodedAtEnd(), c.atTheEnd);
    }
}

// A decoder may pass over packets it finds nothing in without refusing them (MPEG-2 pictures
// without a start code): a stream that took packets and gave no frame was not decoded either.
TEST(DecodeRefusals, PacketsPassedOverInSilenceLeaveTheStreamUndecoded) {
    DecodeRefusals silent;
    silent.PacketSent();
    silent.PacketSent();
    EXPECT_EQ(silent.UndecodedAtEnd(), kInvalidData);
    EXPECT_EQ(silent.Dropped(), 0);
    silent.FrameDecoded();
    EXPECT_EQ(silent.UndecodedAtEnd(), 0);
}

// The log names the first packet of each damaged stretch: the start, a frame and a flush each
// begin a new count.
TEST(DecodeRefusals, RefusalsInARowCountFromTheLastFrameOrFlush) {
    DecodeRefusals refusals;
    std::vector<std::int64_t> counts;
    const auto refuse = [&] {
        refusals.PacketSent();
        EXPECT_TRUE(refusals.Refused(kInvalidData));
        counts.push_back(refusals.InRow());
    };
    refuse();
    refusals.FrameDecoded();
    refuse();
    refuse();
    refusals.FrameDecoded();
    refuse();
    refusals.Flushed();
    refuse();
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 2, 1, 1}));
}

}  // namespace
