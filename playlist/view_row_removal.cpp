#include "playlist/view_row_removal.h"

#include <algorithm>

ViewRowRemovalResult FollowRowRemoval(ZoPlaylistViewState::State& state, std::int32_t row) {
    ViewRowRemovalResult result;
    auto& rows = state.selectedRows;
    auto removed = std::find(rows.begin(), rows.end(), row);
    if (removed != rows.end()) {
        rows.erase(removed);
        result.selectionChanged = true;
    }
    for (std::int32_t& stored : rows) {
        if (stored > row) {
            --stored;
            result.selectionChanged = true;
        }
    }
    if (state.focusedRow == row) {
        state.focusedRow = -1;
        result.focusChanged = true;
    } else if (state.focusedRow > row) {
        --state.focusedRow;
        result.focusChanged = true;
    }
    return result;
}
