#include "app/read_retries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Stands for a packet among the answers.
constexpr std::int64_t kPacket = INT64_MIN;

struct Answers {
    std::int64_t position;  // where the reader stands, or kPacket
    int times;
};

// How many answers are read on before the first that gives the file up; -1 when none does.
int ReadOnBeforeGivingUp(const std::vector<Answers>& answers) {
    ReadRetries retries;
    int readOn = 0;
    for (const Answers& a : answers) {
        for (int i = 0; i < a.times; ++i) {
            if (a.position == kPacket) {
                retries.PacketRead();
            } else if (retries.TryAgain(a.position)) {
                ++readOn;
            } else {
                return readOn;
            }
        }
    }
    return -1;
}

TEST(ReadRetries, AnswersLeavingTheReaderInPlaceAreBorneAFewInARow) {
    constexpr int kMost = ReadRetries::kMostInPlace;
    std::vector<Answers> advancing;
    for (std::int64_t position = 0; position < 3 * kMost; ++position)
        advancing.push_back({position * 65536, 1});
    const struct {
        const char* name;
        std::vector<Answers> answers;
        int readOn;
    } cases[] = {
        {"advancing", advancing, -1},
        // The first answer moves the reader from nowhere known.
        {"in place", {{7, kMost + 2}}, kMost + 1},
        {"unknown position", {{-1, kMost + 1}}, kMost},
        {"a packet resets", {{7, kMost + 1}, {kPacket, 1}, {7, kMost + 2}}, 2 * kMost + 2},
        // A step further starts the count again; an unknown position is no step further.
        {"answers mixed", {{7, kMost + 1}, {8, kMost + 1}, {-1, 1}}, 2 * kMost + 2},
        {"in place behind", {{9, kMost / 2}, {3, kMost / 2 + 2}}, kMost + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOnBeforeGivingUp(c.answers), c.readOn);
    }
}

}  // namespace
