/*
 * Drops one deleted row from an ascending selection and shifts the later rows and the focus to
 * match, reporting separately whether each changed.
 */
#include "playlist/view_row_removal.h"

#include <algorithm>

ViewRowRemovalResult FollowRowRemoval(std::vector<std::int32_t>& selectedRows,
                                      std::int32_t& focusedRow, std::int32_t row) {
    ViewRowRemovalResult result;
    auto at = std::lower_bound(selectedRows.begin(), selectedRows.end(), row);
    if (at != selectedRows.end() && *at == row) {
        at = selectedRows.erase(at);
        result.selectionChanged = true;
    }
    if (at != selectedRows.end()) result.selectionChanged = true;
    // With rows 2, 5 and 7 selected, removing 5 leaves 2 and 6.
    for (; at != selectedRows.end(); ++at) --*at;
    if (focusedRow == row) {
        focusedRow = -1;
        result.focusChanged = true;
    } else if (focusedRow > row) {
        --focusedRow;
        result.focusChanged = true;
    }
    return result;
}
