#pragma once

#include "app/i_zo_playback_navigate.h"
#include "platform/gap_vector.h"
#include "playlist/playlist_item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using PlaylistItemId = std::uint32_t;

// A named, ordered list of items, each with an id unique in the process, and a current index. Items
// are only ever appended, with ids that only go up, so the entries' ids ascend.
// Used on the main thread, except that a list-file reader fills a new playlist on a worker before
// handing it over; only the id counter is shared between threads.
class Playlist {
public:
    struct Entry {
        PlaylistItemId id = 0;
        PlaylistItemPtr item;
    };

    // A burst of removals, last entry first, moves only the entries between two removed ones.
    GapVector<Entry> items;
    std::int32_t currentIndex = -1;  // -1 for none
    std::wstring name;
    // Fields of the stored playlist message that this program does not know, kept as their encoded
    // bytes so that a newer program's data survives being read and written again.
    std::string unknownFields;

    // The new entry's index; -1 when the process has run out of item ids. Adding to an empty list
    // makes the new item current. Each item's "pl_index_in_playlist" value is its place in the
    // list, counted from 1: set as it is added, and after removals by NumberItems.
    std::int32_t AddItem(const PlaylistItemPtr& item);
    // Keeps the same item current when an entry before it goes; removing the current entry makes
    // the one before it current. The places of the entries after it are left to NumberItems, so
    // that a burst of removals counts them once, not once per removal.
    bool RemoveAt(std::int32_t index);
    void Clear();
    // Empty pointer or 0 for an index out of range. A few steps: the places are not counted here.
    PlaylistItemPtr GetItemAt(std::int32_t index) const;
    // Counts the places of the entries after the first removal since the last call anew: once at
    // the end of a burst of removals, and by the writer of the list.
    void NumberItems() const;
    PlaylistItemId GetItemIdAt(std::int32_t index) const;
    // -1 when absent.
    std::int32_t FindIndexById(PlaylistItemId id) const;
    // -1 for none; callers treat any result outside the list as none.
    std::int32_t GetNextIndex(Navigation mode) const;
    std::int32_t GetPreviousIndex(Navigation mode) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(items.size()); }

private:
    // The first entry whose place may be out of date; the count of entries when none is.
    mutable std::size_t unnumberedFrom_ = 0;
};

using PlaylistPtr = std::shared_ptr<Playlist>;
