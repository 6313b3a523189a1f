#pragma once
// Which files the program takes as media, and the filters of the file pickers. Filters are pairs of
// a description and a mask list, each part ended by a NUL, the whole ended by one more NUL.

#include <string>
#include <utility>
#include <vector>

class IZoQueryInterface;

// The fixed video masks, joined by ";".
void GetVideoFileMasks(std::wstring& masks);
// "All files", then "All supported files" and the audio entry when the provider manager supplies
// patterns, then the video entry. index, when given, receives the 1-based entry to preselect.
void BuildMediaFileFilter(std::wstring& filter, IZoQueryInterface* registry, int* index);
// The filter as the chooser's (description, masks) pairs. The chooser preselects its first pair, so
// the entry to preselect (1-based; 0 or out of range keeps the order) is moved to the front.
std::vector<std::pair<std::wstring, std::wstring>> ChooserFilterPairs(const std::wstring& filter,
                                                                      int preselect = 0);
// The open filter, or the save filter with its default extension "tsppl".
void BuildPlaylistFileFilter(std::wstring& filter, IZoQueryInterface* registry, bool save,
                             std::wstring& defaultExtension);
// True when the path's lower-cased extension occurs as "*.ext" in the media filter, which is built
// on the first call and kept for the process. The test is a substring search, so "mp" passes by
// "*.mp4"; the probe decides then. Safe from any thread.
bool IsSupportedMediaFile(IZoQueryInterface* registry, const std::wstring& path);
