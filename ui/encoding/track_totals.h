#pragma once

#include "playlist/playlist.h"
#include "playlist/playlist_item.h"

#include <string>
#include <unordered_map>
#include <vector>

// The source list's status line: counts and total durations of the selected and of all tracks.
class TrackTotals {
public:
    // The item's duration in seconds (its "length in seconds" field); 0 without a readable one.
    static double Seconds(const PlaylistItemPtr& item);
    // The sum of the items' durations in seconds.
    static double SumSeconds(const std::vector<PlaylistItemPtr>& items);
    // The total rounded to whole seconds as minutes and seconds, hours in front from one hour on.
    static std::wstring FormatTotal(double seconds);
    // The non-empty parts joined by four blanks.
    static std::wstring JoinStatus(const std::vector<std::wstring>& parts);
};

// The summed duration of a list's tracks, kept as each track comes, changes and goes: a few steps
// each, however long the list.
class DurationTotal {
public:
    // Counts the item's duration under its id, in place of what was counted under it before.
    void Set(PlaylistItemId id, const PlaylistItemPtr& item);
    void Remove(PlaylistItemId id);
    void Clear();
    double Seconds() const { return seconds_; }

private:
    std::unordered_map<PlaylistItemId, double> counted_;
    double seconds_ = 0;
};
