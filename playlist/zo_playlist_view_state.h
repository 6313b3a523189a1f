#pragma once

#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IZoQueryInterface;

// What the playlist view shows of each playlist besides its rows: selected rows, focused row and
// vertical scroll position, one slot per playlist id 1 to 99. Kept across runs in
// "playlists_state.bin" in the program's local data folder unless the playlist manager's
// initialisation parameter "StoreState" is 0. Read on first use, written when destroyed.
// Main thread only.
class ZoPlaylistViewState {
public:
    static constexpr int kSlotCount = 99;

    struct State {
        std::vector<std::int32_t> selectedRows;
        std::int32_t focusedRow = -1;
    };

    explicit ZoPlaylistViewState(IZoQueryInterface* registry);
    ~ZoPlaylistViewState();
    ZoPlaylistViewState(const ZoPlaylistViewState&) = delete;
    ZoPlaylistViewState& operator=(const ZoPlaylistViewState&) = delete;

    // The slot of the active playlist; the references stay valid for the store's lifetime. An
    // active id outside 1..99 gets a scratch slot that starts from the defaults on every call.
    std::vector<std::int32_t>& GetSelectedRows();
    std::int32_t& GetFocusedRow();
    std::int32_t& GetScrollPosition();
    // The item id at the focused row of the active playlist; 0 without a focus or an item there.
    unsigned long GetFocusedItemId();

    // The file's full path; empty when there is no data folder.
    std::wstring FilePath();

private:
    int ActiveSlot();
    void EnsureLoaded();
    bool StoreState();
    void Load();
    void Save();
    void Reset();
    void ResetSlot(int slot);

    IZoQueryInterface* registry_;
    std::array<State, kSlotCount> states_;
    std::array<std::int32_t, kSlotCount> scrollPositions_{};
    State scratchState_;
    std::int32_t scratchScroll_ = 0;
    bool loaded_ = false;
    boost::signals2::scoped_connection removedConnection_;
};
