#pragma once

#include "playlist/playlist_item.h"

#include <string>
#include <vector>

// The source list's status line: counts and total durations of the selected and of all tracks.
class TrackTotals {
public:
    // The sum of the items' durations in seconds (their "length in seconds" field); an item without
    // a readable duration adds nothing.
    static double SumSeconds(const std::vector<PlaylistItemPtr>& items);
    // The total rounded to whole seconds as minutes and seconds, hours in front from one hour on.
    static std::wstring FormatTotal(double seconds);
    // The non-empty parts joined by four blanks.
    static std::wstring JoinStatus(const std::vector<std::wstring>& parts);
};
