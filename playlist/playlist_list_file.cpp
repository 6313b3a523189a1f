/*
 * Reads list files into items and saves the active playlist, choosing the form by content when
 * reading and by extension when saving. Reading tries a playlist message first and an old archive
 * second. Saving collects the manager's items in a local Playlist, builds the whole file in memory
 * and hands it over in one write.
 */
#include "playlist/playlist_list_file.h"

#include "app/component_accessor.h"
#include "app/path_utils.h"
#include "app/text_convert.h"
#include "platform/whole_file.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/legacy_playlist_archive.h"
#include "playlist/playlist_item_factory.h"
#include "playlist/playlist_proto.h"

namespace {

// The product is computed in 32 bits before it is widened. 268435456 fits, but a first factor of
// 4096u would wrap to 0.
constexpr std::uint64_t kListFileLimit = 256u * 1024 * 1024;

// Changes only A to Z, whatever the locale, so "M3U8" matches the lower-case names compared below.
std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// The item is used unchecked, so empty entries have to be skipped before the call.
std::wstring MetaText(const PlaylistItemPtr& item, MetaType code) {
    std::wstring text;
    item->GetMeta(code, text);
    return text;
}

}  // namespace

bool ReadPlaylistFile(std::vector<PlaylistItemPtr>& items, const std::wstring& path,
                      IZoQueryInterface* registry) {
    std::string bytes;
    if (!ReadWholeFile(bytes, path, kListFileLimit)) return false;
    PlaylistPtr list;
    playlist::Playlist message;
    if (message.ParseFromString(bytes)) {
        list = PlaylistFromProto(message);
    } else {
        auto keep = [registry](const PlaylistItemPtr& item) {
            return FilterItemByProgramKey(item, registry);
        };
        if (!ReadLegacyPlaylistListFile(bytes, keep, list)) return false;
    }
    if (!list) return false;
    // Reached only with a complete list, so a failed read leaves the caller's items as they were.
    // Entries the key filter emptied are dropped here.
    for (const Playlist::Entry& entry : list->items) {
        if (entry.item) items.push_back(entry.item);
    }
    return true;
}

bool SavePlaylistFile(const std::wstring& path, IZoQueryInterface* registry) {
    auto manager = ComponentAccessor<IZoPlaylistMgr>(registry, "ZoPlaylistFill").Get();
    Playlist list;
    const std::int32_t count = manager->GetItemCount();
    for (std::int32_t i = 0; i < count; ++i) list.AddItem(manager->GetItemAt(i, nullptr));
    std::wstring name;
    // Only the playlist message carries this name; the m3u forms do not write it.
    if (manager->GetPlaylistName(manager->GetActivePlaylistId(), name)) list.name = name;

    const std::wstring extension = LowerAscii(GetFileExtension(path));
    std::string bytes;
    if (extension == L"tsppl") {
        playlist::Playlist message;
        PlaylistToProto(list, message);
        if (!message.SerializeToString(&bytes)) return false;
    } else if (extension == L"m3u" || extension == L"m3u8") {
        if (extension == L"m3u8") bytes = "\xEF\xBB\xBF";
        bytes += "#EXTM3U\n";
        for (const Playlist::Entry& entry : list.items) {
            if (!entry.item) continue;
            std::wstring title;
            MakeExtinfTitle(title, entry.item, L" - ");
            // A track of 214.6 seconds gives "#EXTINF:215,Band - Song", with the item path on the
            // next line.
            bytes += "#EXTINF:" + WideToUtf8(MetaText(entry.item, MetaType::LengthSeconds)) + "," +
                     WideToUtf8(title) + "\n" +
                     WideToUtf8(MetaText(entry.item, MetaType::ItemPath)) + "\n";
        }
    } else {
        return false;
    }
    return WriteWholeFile(bytes, path);
}

void MakeExtinfTitle(std::wstring& title, const PlaylistItemPtr& item,
                     const std::wstring& separator) {
    std::wstring artist;
    for (MetaType code : {MetaType::TrackArtist, MetaType::AlbumArtist, MetaType::Composer}) {
        // The first field found ends the search. Clearing after a miss keeps any leftover text out
        // of the title.
        if (item && item->GetMeta(code, artist)) break;
        artist.clear();
    }
    const std::wstring name = GetItemDisplayName(item);
    title = artist.empty() ? name : artist + separator + name;
}
