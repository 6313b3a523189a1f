#pragma once

#include "playlist/zo_playlist_view_state.h"

#include <cstdint>

struct ViewRowRemovalResult {
    bool selectionChanged = false;
    bool focusChanged = false;
};

// Keeps a playlist's stored selection and focus on the same items after the list row `row` was
// deleted: the removed row leaves the selection (or the focus), and every stored row below it moves
// up by one, as the control's own rows did. Without the shift a stored row would name the item that
// slid into its place, and "play focused track" would act on the wrong item.
ViewRowRemovalResult FollowRowRemoval(ZoPlaylistViewState::State& state, std::int32_t row);
