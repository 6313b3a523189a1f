#pragma once
// The playlists file: a playlist.PlaylistManagerData message; files of earlier versions are old
// archives, still read and never written.

#include "playlist/legacy_playlist_archive.h"
#include "playlist/playlists_file_data.h"

#include <string>

// The file's playlists and indexes. A missing, unreadable or foreign file, or one whose playing
// index lies outside its playlists, gives no playlists and both indexes -1. Playlist ids that are
// 0 or repeat an earlier one are replaced by the lowest free id, and an active index outside the
// playlists becomes the playing index, so the manager never meets an ambiguous id or a bad index.
PlaylistsFileData LoadPlaylistsFile(const std::wstring& path, const LegacyItemFilter& keep);
// The same from bytes already read.
PlaylistsFileData ParsePlaylistsFile(const std::string& bytes, const LegacyItemFilter& keep);
std::string SerializePlaylistsFile(const PlaylistsFileData& data);
// False when the file could not be written; the previous file is then left as it was.
bool SavePlaylistsFile(const std::wstring& path, const PlaylistsFileData& data);
