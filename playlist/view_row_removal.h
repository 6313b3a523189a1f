#pragma once

#include <cstdint>
#include <vector>

struct ViewRowRemovalResult {
    bool selectionChanged = false;
    bool focusChanged = false;
};

// Keeps a playlist's stored selection and focus on the same items after the list row `row` was
// deleted: the removed row leaves the selection (or the focus), and every stored row below it moves
// up by one, as the control's own rows did. Without the shift a stored row would name the item that
// slid into its place, and "play focused track" would act on the wrong item. The selected rows
// ascend, as the control reports them; they are changed in place, and only those from the removed
// row on are touched, so rows removed last first cost a few steps each.
ViewRowRemovalResult FollowRowRemoval(std::vector<std::int32_t>& selectedRows,
                                      std::int32_t& focusedRow, std::int32_t row);
