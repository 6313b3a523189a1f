#pragma once
// Making items from added media, and the ownership filter applied to items of old archives.

#include "playlist/playlist_item.h"

#include <string>

class IZoQueryInterface;
class ProviderTrack;

// Path fields always; size and creation time when the file (behind a cue-track prefix) can be
// examined; duration fields only for a duration of 0 or more.
PlaylistItemPtr MakeFilePlaylistItem(const std::wstring& path, double durationSeconds,
                                     std::int32_t kind);
PlaylistItemPtr MakeProviderPlaylistItem(ProviderTrack& track);
// The item when its "program_key" value is this program's key (exact comparison), else empty. The
// key is asked through the given registry, by default the process-wide one.
PlaylistItemPtr FilterItemByProgramKey(const PlaylistItemPtr& item);
PlaylistItemPtr FilterItemByProgramKey(const PlaylistItemPtr& item, IZoQueryInterface* registry);
