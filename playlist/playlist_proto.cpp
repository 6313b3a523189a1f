/*
 * Converts playlists and their items to protobuf messages and back. Writing passes on only the
 * fields IsStoredMetaType accepts, and reading hands five of them to value setters, from which the
 * related display texts follow. Fields the message classes do not know are carried as raw bytes
 * beside the list, item, meta or tech entry they came with, and appended again on writing.
 */
#include "playlist/playlist_proto.h"

#include "app/text_convert.h"
#include "playlist/classic_number_text.h"
#include "playlist/media_value_format.h"

#include <set>

void PlaylistItemToProto(const PlaylistItem& item, playlist::PlaylistItem& message) {
    message.set_kind(item.kind);
    const PlaylistItem::UnknownFields& unknown = item.unknownFields;
    item.meta.ForEach(IsStoredMetaType, [&](MetaType code, const std::wstring& text) {
        playlist::Meta* meta = message.add_meta();
        meta->set_code(static_cast<std::int32_t>(code));
        meta->set_value(WideToUtf8(text));
        // The unknown bytes are held by code, so they stay with a field whose text has changed and
        // are left out once the field is gone.
        auto it = unknown.meta.find(code);
        if (it != unknown.meta.end()) meta->mutable_unknown_fields()->append(it->second);
    });
    // Keys may repeat in tech, while unknown bytes are found by key alone. For the entries a, b, a
    // only the first a receives them, so they do not multiply with each save.
    std::set<std::string> keysDone;
    for (const auto& [key, value] : item.tech) {
        playlist::Tech* tech = message.add_tech();
        tech->set_key(key);
        tech->set_value(value);
        auto it = unknown.tech.find(key);
        if (it != unknown.tech.end() && keysDone.insert(key).second)
            tech->mutable_unknown_fields()->append(it->second);
    }
    message.mutable_unknown_fields()->append(unknown.item);
}

void PlaylistToProto(const Playlist& list, playlist::Playlist& message) {
    message.set_name(WideToUtf8(list.name));
    list.NumberItems();
    for (const Playlist::Entry& entry : list.items) {
        // An empty entry still adds a message, which keeps the later items at the positions that
        // current_index counts by.
        playlist::PlaylistItem* item = message.add_items();
        if (entry.item) PlaylistItemToProto(*entry.item, *item);
    }
    message.set_current_index(list.currentIndex);
    message.mutable_unknown_fields()->append(list.unknownFields);
}

// Never returns null: an entry saved as an empty message comes back as an item without fields.
PlaylistItemPtr PlaylistItemFromProto(const playlist::PlaylistItem& message) {
    auto item = std::make_shared<PlaylistItem>();
    item->kind = message.kind();
    PlaylistItem::UnknownFields& unknown = item->unknownFields;
    for (const playlist::Meta& meta : message.meta()) {
        const std::string& value = meta.value();
        if (!meta.unknown_fields().empty())
            unknown.meta.emplace(static_cast<MetaType>(meta.code()), meta.unknown_fields());
        // The order of the stored fields does not matter for derived texts. With a
        // LengthSecondsFloat of 61.5, a LengthSeconds text read earlier is erased when the value
        // is set, and one read later is refused because Has already finds the made "62".
        switch (static_cast<MetaType>(meta.code())) {
        case MetaType::LengthSecondsFloat: SetDurationMeta(item->meta, TextToDouble(value)); break;
        case MetaType::ItemPath: SetPathMeta(item->meta, Utf8ToWide(value)); break;
        case MetaType::FileSizeBytes: SetFileSizeMeta(item->meta, TextToInt64(value)); break;
        case MetaType::BitrateFloat: SetBitrateMeta(item->meta, TextToDouble(value)); break;
        case MetaType::CreationTimeRaw:
            SetCreationTimeMeta(item->meta, static_cast<std::uint64_t>(TextToInt64(value)));
            break;
        default:
            // The first text of a code stays, and so does a field made from a value read before.
            if (!item->meta.Has(static_cast<MetaType>(meta.code())))
                item->meta.Set(static_cast<MetaType>(meta.code()), Utf8ToWide(value));
            break;
        }
    }
    for (const playlist::Tech& tech : message.tech()) {
        // Appending keeps the order and repeated keys. Key and value stay raw bytes, unlike meta
        // texts, which are converted from UTF-8.
        item->tech.emplace_back(tech.key(), tech.value());
        if (!tech.unknown_fields().empty()) unknown.tech.emplace(tech.key(), tech.unknown_fields());
    }
    unknown.item = message.unknown_fields();
    return item;
}

PlaylistPtr PlaylistFromProto(const playlist::Playlist& message) {
    auto list = std::make_shared<Playlist>();
    list->name = Utf8ToWide(message.name());
    for (const playlist::PlaylistItem& item : message.items())
        list->AddItem(PlaylistItemFromProto(item));
    list->currentIndex = message.current_index();
    list->unknownFields = message.unknown_fields();
    return list;
}
