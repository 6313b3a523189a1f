#include "playlist/playlists_file.h"

#include "platform/whole_file.h"
#include "playlist/playlist_proto.h"

#include <google/protobuf/arena.h>

#include <unordered_set>

namespace {

constexpr std::uint64_t kReadLimit = 4294967294u;

bool ParseMessage(const std::string& bytes, PlaylistsFileData& data) {
    // One arena for the whole message: thousands of small parts are then freed at once.
    google::protobuf::Arena arena;
    auto& message = *google::protobuf::Arena::CreateMessage<playlist::PlaylistManagerData>(&arena);
    if (!message.ParseFromString(bytes)) return false;
    data.activeIndex = message.active_index();
    data.playingIndex = message.playing_index();
    for (const playlist::PlaylistManagerData::Item& stored : message.items()) {
        PlaylistsFileData::Entry entry;
        entry.id = stored.id();
        entry.playlist = PlaylistFromProto(stored.playlist());
        entry.unknownFields = stored.unknown_fields();
        data.playlists.push_back(std::move(entry));
    }
    data.unknownFields = message.unknown_fields();
    return true;
}

// A playlist whose id is 0 or repeats an earlier one gets the smallest id that no playlist has.
// Ids only ever join the used set, so that smallest free id never goes down, and the search goes
// on from the previous answer: the repair stays linear however many ids a damaged file repeats.
void GiveUniqueIds(PlaylistsFileData& data) {
    std::unordered_set<PlaylistId> used;
    for (const auto& entry : data.playlists) used.insert(entry.id);
    std::unordered_set<PlaylistId> kept;
    PlaylistId free = 1;
    for (auto& entry : data.playlists) {
        if (entry.id != 0 && kept.insert(entry.id).second) continue;
        while (used.count(free)) ++free;
        entry.id = free;
        used.insert(free);
        kept.insert(free);
    }
}

}  // namespace

PlaylistsFileData ParsePlaylistsFile(const std::string& bytes, const LegacyItemFilter& keep) {
    PlaylistsFileData data;
    if (!ParseMessage(bytes, data)) {
        data = PlaylistsFileData();
        if (!ReadLegacyPlaylistArchive(bytes, keep, data)) return PlaylistsFileData();
    }
    const auto count = static_cast<std::int64_t>(data.playlists.size());
    if (data.playingIndex < 0 || data.playingIndex >= count) return PlaylistsFileData();
    if (data.activeIndex < 0 || data.activeIndex >= count) data.activeIndex = data.playingIndex;
    GiveUniqueIds(data);
    return data;
}

PlaylistsFileData LoadPlaylistsFile(const std::wstring& path, const LegacyItemFilter& keep) {
    RemoveStaleTempFiles(path);
    std::string bytes;
    if (!ReadWholeFile(bytes, path, kReadLimit)) return PlaylistsFileData();
    return ParsePlaylistsFile(bytes, keep);
}

std::string SerializePlaylistsFile(const PlaylistsFileData& data) {
    google::protobuf::Arena arena;
    auto& message = *google::protobuf::Arena::CreateMessage<playlist::PlaylistManagerData>(&arena);
    for (const auto& entry : data.playlists) {
        playlist::PlaylistManagerData::Item* stored = message.add_items();
        stored->set_id(entry.id);
        if (entry.playlist) PlaylistToProto(*entry.playlist, *stored->mutable_playlist());
        stored->mutable_unknown_fields()->append(entry.unknownFields);
    }
    message.set_active_index(data.activeIndex);
    message.set_playing_index(data.playingIndex);
    message.mutable_unknown_fields()->append(data.unknownFields);
    return message.SerializeAsString();
}

bool SavePlaylistsFile(const std::wstring& path, const PlaylistsFileData& data) {
    return WriteWholeFile(SerializePlaylistsFile(data), path);
}
