#pragma once
// Conversion between the playlist model and the messages of the playlists file and list files.

#include "playlist/playlist.h"
#include "protobuf/playlist.pb.h"

// Only the stored fields are written (derived ones are rebuilt on reading); named values byte for
// byte, in order.
void PlaylistItemToProto(const PlaylistItem& item, playlist::PlaylistItem& message);
void PlaylistToProto(const Playlist& list, playlist::Playlist& message);
// Derived fields are rebuilt from the stored ones; numbers are read in the classic locale.
PlaylistItemPtr PlaylistItemFromProto(const playlist::PlaylistItem& message);
// Items get fresh ids; the stored current index is taken as it is.
PlaylistPtr PlaylistFromProto(const playlist::Playlist& message);
