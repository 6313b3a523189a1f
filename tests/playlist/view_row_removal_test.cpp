#include "playlist/view_row_removal.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewRowRemovalTest, StoredRowsFollowTheRemovedRow) {
    struct Case {
        std::vector<std::int32_t> selected;
        std::int32_t focused;
        std::int32_t removed;
        std::vector<std::int32_t> selectedAfter;
        std::int32_t focusedAfter;
        bool selectionChanged;
        bool focusChanged;
    };
    const Case cases[] = {
        {{2, 5}, 5, 5, {2}, -1, true, true},      // the focused, selected row goes
        {{2, 5}, 5, 0, {1, 4}, 4, true, true},    // rows below move up with their items
        {{2, 5}, 5, 7, {2, 5}, 5, false, false},  // a row below them changes nothing
        {{3}, -1, 3, {}, -1, true, false},
        {{}, 6, 2, {}, 5, false, true},  // a focus without selection follows too
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> selected = c.selected;
        std::int32_t focused = c.focused;
        ViewRowRemovalResult result = FollowRowRemoval(selected, focused, c.removed);
        EXPECT_EQ(selected, c.selectedAfter) << "removed " << c.removed;
        EXPECT_EQ(focused, c.focusedAfter) << "removed " << c.removed;
        EXPECT_EQ(result.selectionChanged, c.selectionChanged) << "removed " << c.removed;
        EXPECT_EQ(result.focusChanged, c.focusChanged) << "removed " << c.removed;
    }
}

}  // namespace
