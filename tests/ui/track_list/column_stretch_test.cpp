#include "ui/track_list/column_stretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ColumnStretchTest, StretchColumnTakesTheRestOfTheClientWidth) {
    struct Case {
        std::vector<int> widths;
        int stretch;
        int client;
        int expected;
    };
    const Case cases[] = {
        {{40, 100, 60}, 1, 500, 400},  // the rest of the width
        {{40, 100, 60}, 0, 500, 340},
        {{300, 10, 400}, 1, 500, 0},  // others wider than the control: no growth beyond it
        {{40, 0, 60}, 2, 100, 60},    // a hidden column takes no room
        {{40, 100}, 2, 500, -1},      // no such column
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchColumnWidth(c.widths, c.stretch, c.client), c.expected)
            << c.stretch << " " << c.client;
}

}  // namespace
