#pragma once

#include "playlist/meta_type.h"
#include "playlist/playlist_item_meta.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What kind of source an item is. Other values read from a file are kept and never played.
enum PlaylistItemKind : std::int32_t {
    kPlaylistItemFile = 2,
    kPlaylistItemDvd = 256,  // a folder holding "VIDEO_TS"
    kPlaylistItemOther = 512,
};

using PlaylistItemTech = std::vector<std::pair<std::string, std::string>>;

// One source track: its fields by code, its kind, and named byte-string values that
// other components attach. Always shared by pointer; filled by one thread before it is shared and
// then changed only on the main thread. Nothing here locks.
struct PlaylistItem {
    PlaylistItemMeta meta;
    std::int32_t kind = kPlaylistItemFile;
    PlaylistItemTech tech;
    // Fields of the stored messages that this program does not know, kept as their encoded bytes so
    // that a newer program's data survives being read and written again: those of the item, and
    // those of each field (by code) and named value (by key) as first read.
    struct UnknownFields {
        std::string item;
        std::map<MetaType, std::string> meta;
        std::map<std::string, std::string> tech;
    };
    UnknownFields unknownFields;

    // True when the field is present, also with an empty text; the text is copied out then.
    bool GetMeta(MetaType code, std::wstring& text) const;
    // Title, Artist and AlbumArtist fall back on related fields; other codes read as GetMeta.
    bool GetFirstMeta(MetaType code, std::wstring& text) const;
    // An empty text leaves the field as it was.
    void SetMetaIfNotEmpty(MetaType code, const std::wstring& text);

    bool HasTech(const std::string& key) const;
    std::string GetTech(const std::string& key, const std::string& def) const;
    // Replaces the first value with the key in place, else appends; an empty key does nothing.
    void SetTech(const std::string& key, const std::string& value);
    void SetTechInt(const std::string& key, std::int64_t value);
    void RemoveTech(const std::string& key);
};

using PlaylistItemPtr = std::shared_ptr<PlaylistItem>;

// Empty for an empty pointer; else the title or file name, present even when empty; else "unknown".
std::wstring GetItemDisplayName(const PlaylistItemPtr& item);
