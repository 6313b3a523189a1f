#pragma once
// Display texts of media values and the setters that give one group of item fields their source
// value; the fields' texts are made from it when they are read, and a text that comes out empty is
// an absent field. Re-entrant: items are made on the adding-media worker as well as on the main
// thread.

#include "playlist/playlist_item.h"

#include <cstdint>
#include <string>

// Minutes and seconds, with hours in front from one hour on: 01:05, 01:02:05, 100:00:00.
std::wstring FormatDuration(std::int64_t seconds);
// FormatDuration of the whole seconds (truncated) followed by "." and the milliseconds: 01:05.250.
std::wstring FormatDurationMs(double seconds);
// Bytes, or KB, MB, GB, TB in steps of 1024 from 1000 of the smaller unit on: 999 bytes, 0.98 KB.
std::wstring FormatFileSizeText(std::int64_t bytes);
// The two digits of a cue-track path, "00" for any other path.
std::wstring GetSubsongText(const std::wstring& path);
// Whole kbps (halves rounded up) and " kbps": 1501 kbps.
std::wstring FormatBitrateText(double kbps);
// The local date and time of a FILETIME (100 ns units since 1601, UTC) in the user's formats;
// false when the time does not convert.
bool FormatCreationTime(std::uint64_t fileTime, std::wstring& date, std::wstring& time);

// Filename, FilenameExt, FilePath, ItemPath and, for a cue-track path, Subsong.
void SetPathMeta(PlaylistItemMeta& meta, const std::wstring& path);
// LengthHhmmss, LengthHhmmssxxx, LengthSeconds (halves rounded up) and LengthSecondsFloat.
void SetDurationMeta(PlaylistItemMeta& meta, double seconds);
// FileSizeBytes and FileSizeNatural.
void SetFileSizeMeta(PlaylistItemMeta& meta, std::int64_t bytes);
// Bitrate (whole kbps) and BitrateFloat.
void SetBitrateMeta(PlaylistItemMeta& meta, double kbps);
// CreationTimeRaw and, when the time converts, the local date and time in the user's format.
// fileTime counts 100 ns units since 1601 (UTC).
void SetCreationTimeMeta(PlaylistItemMeta& meta, std::uint64_t fileTime);
