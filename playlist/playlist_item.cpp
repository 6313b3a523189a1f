/*
 * Reads and changes the two stores of a track: fields by code in meta, and named strings in the
 * tech vector. Look-ups with fallbacks try a list of codes in order through GetFirstPresent, which
 * the display name shares with the Title case of GetFirstMeta. The tech methods scan the vector
 * from the front, so the first entry with a key is the one that counts.
 */
#include "playlist/playlist_item.h"

#include <algorithm>
#include <initializer_list>

namespace {

// any_of stops at the first code that is present, and that call has filled text. Presence decides,
// not content: a Title present but empty wins over a filled FilenameExt.
bool GetFirstPresent(const PlaylistItem& item, std::initializer_list<MetaType> codes,
                     std::wstring& text) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](MetaType code) { return item.GetMeta(code, text); });
}

PlaylistItemTech::iterator FindTech(PlaylistItemTech& tech, const std::string& key) {
    return std::find_if(tech.begin(), tech.end(),
                        [&](const auto& entry) { return entry.first == key; });
}

}  // namespace

// Names the exceptions, so a code missing from this list, even a value outside the enumeration,
// answers true. A new field that should answer false must be added here.
bool IsStoredMetaType(MetaType code) {
    switch (code) {
    case MetaType::Artist:
    case MetaType::Code5:
    case MetaType::ProviderTag6:
    case MetaType::LengthHhmmss:
    case MetaType::LengthHhmmssxxx:
    case MetaType::LengthSeconds:
    case MetaType::LengthSamples:
    case MetaType::Filename:
    case MetaType::FilenameExt:
    case MetaType::FilePath:
    case MetaType::Subsong:
    case MetaType::FileSizeNatural:
    case MetaType::Bitrate:
    case MetaType::WhenCreated:
    case MetaType::WhenCreatedDate:
    case MetaType::WhenCreatedTime: return false;
    default: return true;
    }
}

bool PlaylistItem::GetMeta(MetaType code, std::wstring& text) const { return meta.Get(code, text); }

bool PlaylistItem::GetFirstMeta(MetaType code, std::wstring& text) const {
    switch (code) {
    case MetaType::Title:
        return GetFirstPresent(*this, {MetaType::Title, MetaType::FilenameExt, MetaType::Filename},
                               text);
    // The Artist field itself is not read: with just Composer set, the answer is the composer, and
    // with none of the three it is false.
    case MetaType::Artist:
        return GetFirstPresent(
            *this, {MetaType::TrackArtist, MetaType::AlbumArtist, MetaType::Composer}, text);
    case MetaType::AlbumArtist:
        return GetFirstPresent(
            *this, {MetaType::AlbumArtist, MetaType::TrackArtist, MetaType::Composer}, text);
    default: return GetMeta(code, text);
    }
}

void PlaylistItem::SetMetaIfNotEmpty(MetaType code, const std::wstring& text) {
    if (!text.empty()) meta.Set(code, text);
}

bool PlaylistItem::HasTech(const std::string& key) const {
    return std::any_of(tech.begin(), tech.end(),
                       [&](const auto& entry) { return entry.first == key; });
}

std::string PlaylistItem::GetTech(const std::string& key, const std::string& def) const {
    for (const auto& [k, v] : tech)
        if (k == key) return v;
    return def;
}

void PlaylistItem::SetTech(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    auto it = FindTech(tech, key);
    if (it != tech.end()) it->second = value;
    else tech.emplace_back(key, value);
}

void PlaylistItem::SetTechInt(const std::string& key, std::int64_t value) {
    SetTech(key, std::to_string(value));
}

void PlaylistItem::RemoveTech(const std::string& key) {
    auto it = FindTech(tech, key);
    // Takes out one entry; if tech was filled directly with a repeated key, the next one becomes
    // visible to GetTech.
    if (it != tech.end()) tech.erase(it);
}

std::wstring GetItemDisplayName(const PlaylistItemPtr& item) {
    if (!item) return {};
    std::wstring name;
    if (GetFirstPresent(*item, {MetaType::Title, MetaType::FilenameExt, MetaType::Filename}, name))
        return name;
    return L"unknown";
}
