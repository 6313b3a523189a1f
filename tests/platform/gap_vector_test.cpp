#include "platform/gap_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const GapVector<std::string>& gapped) {
    return {gapped.begin(), gapped.end()};
}

// Every change made at once to a vector and to a gap vector leaves both with the same elements,
// wherever the gap stood: erasures walking down and up, inserts at either end and between.
TEST(GapVector, KeepsTheElementsOfAVectorMadeTheSameWay) {
    std::vector<std::string> plain;
    GapVector<std::string> gapped;
    for (int i = 0; i < 20; ++i) {
        plain.push_back(std::to_string(i));
        gapped.push_back(std::to_string(i));
    }
    auto erase = [&](std::size_t at) {
        plain.erase(plain.begin() + static_cast<long>(at));
        gapped.erase(gapped.begin() + static_cast<long>(at));
    };
    auto insert = [&](std::size_t at, const std::string& value) {
        plain.insert(plain.begin() + static_cast<long>(at), value);
        gapped.insert(gapped.begin() + static_cast<long>(at), value);
    };
    for (std::size_t at = 18; at >= 2; at -= 2) erase(at);  // every other one, last first
    EXPECT_EQ(Contents(gapped), plain);
    insert(3, "x");  // before the gap
    erase(1);
    insert(8, "y");  // after it
    erase(9);
    erase(0);
    EXPECT_EQ(Contents(gapped), plain);
    gapped.push_back("z");
    plain.push_back("z");
    insert(0, "w");
    EXPECT_EQ(Contents(gapped), plain);
    ASSERT_EQ(gapped.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(gapped[i], plain[i]) << i;
    EXPECT_EQ(gapped.back(), "z");

    gapped.clear();
    EXPECT_TRUE(gapped.empty());
    gapped.push_back("again");
    EXPECT_EQ(Contents(gapped), std::vector<std::string>{"again"});
}

// An erased element is let go of at once, not kept in the gap.
TEST(GapVector, ErasedElementsAreReleased) {
    GapVector<std::shared_ptr<int>> gapped;
    auto held = std::make_shared<int>(1);
    gapped.push_back(std::make_shared<int>(0));
    gapped.push_back(held);
    gapped.push_back(std::make_shared<int>(2));
    gapped.erase(gapped.begin() + 1);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(*gapped[1], 2);
}

// Sorted elements are found by halving, as a vector's are.
TEST(GapVector, SearchesLikeAVector) {
    GapVector<int> gapped;
    for (int i = 0; i < 10; ++i) gapped.push_back(i * 10);
    gapped.erase(gapped.begin() + 7);
    gapped.erase(gapped.begin() + 2);
    const GapVector<int>& sorted = gapped;
    auto at = std::lower_bound(sorted.begin(), sorted.end(), 55);
    ASSERT_NE(at, sorted.end());
    EXPECT_EQ(*at, 60);
    EXPECT_EQ(at - sorted.begin(), 5);  // 0, 10, 30, 40, 50, 60
}

}  // namespace
