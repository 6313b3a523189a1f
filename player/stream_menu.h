#pragma once
// The audio, subtitle and chapter lists of an open preview graph, for the player's menus.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/win_types.h"

struct StreamMenuEntry {
    std::shared_ptr<AM_MEDIA_TYPE> mediaType;
    ComPtr<IAMStreamSelect> select;
    DWORD flags = 0;  // non-zero: the stream is on
    long index = -1;  // -1: a separator line
    std::wstring name;
};

// The streams of a major type: for audio the audio switcher's inputs when it is in the graph, else
// the groups of two or more entries of every filter that selects streams.
std::vector<StreamMenuEntry> ListStreams(IFilterGraph2* graph, REFGUID majorType);
// Turns on the stream of the line index; false for a separator or an index out of range.
bool SelectStream(const std::vector<StreamMenuEntry>& list, int index);
// Appends the lines with ids from first (at most last - first of them) and returns the ids of the
// lines to mark on, one per group.
std::vector<UINT> AppendStreamLines(HMENU menu, const std::vector<StreamMenuEntry>& list,
                                    UINT first, UINT last,
                                    std::vector<std::pair<UINT, UINT>>* groups);

// Chapters by start time in seconds, from the first filter that has any; at most 110. An untitled
// chapter is named by its number in the language in force.
std::map<double, std::wstring> LoadChapters(IFilterGraph2* graph);
