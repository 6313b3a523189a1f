/*
 * Turns plain structs that describe playlists into the bytes of an old archive, for a chosen
 * library version and chosen class versions. Build writes the whole manager and BuildListFile a
 * single playlist; both write a header and then go down through playlists, items and their values.
 * Two pieces of state shape the output on the way: the classes already described, and the number
 * of the next tracked object. Both are reset at each start, so one builder can be used repeatedly
 * with changed fields.
 */
#pragma once
// Builds playlists files of earlier versions byte by byte: binary serialization archives as the
// 32-bit Windows build wrote them (little-endian, 4-byte long and lengths, UTF-16 wide text).

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace test {

// The order of the alternatives in Value is part of the format, since the index is written to the
// archive: 0 for a 64-bit integer, 1 for a 32-bit one, 2 for a double and 3 for a string.
struct LegacyItem {
    using Value = std::variant<std::int64_t, std::int32_t, double, std::string>;
    std::int32_t kind = 2;
    std::vector<std::pair<std::int32_t, Value>> meta;
    std::vector<std::pair<std::string, std::string>> tech;
};

struct LegacyPlaylist {
    std::uint32_t id = 1;
    std::u16string name;
    std::vector<LegacyItem> items;
    std::int32_t current = 0;
};

// The version fields decide which parts are written at all: playlists need managerVersion 1, a
// playlist's content playlistVersion 2, an item's meta values itemVersion 5 and its tech list
// itemVersion 6. Data given for a part that is left out is silently ignored.
struct LegacyArchive {
    unsigned libraryVersion = 10;
    std::uint32_t managerVersion = 1;
    std::uint32_t playlistVersion = 2;
    std::uint32_t itemVersion = 6;
    std::vector<LegacyPlaylist> playlists;
    std::int32_t active = 0;
    std::int32_t playing = 0;
    // The value objects of the variant class are tracked by newer writers and not by older ones.
    bool variantTracked = true;

    std::string Build() {
        out.clear();
        seen.clear();
        objects = 0;
        String("serialization::archive");
        out.push_back(static_cast<char>(libraryVersion));
        if (libraryVersion >= 6) out.push_back('\0');
        for (char size : {4, 4, 4, 8}) out.push_back(size);
        U32(1);
        Value("manager", managerVersion);
        if (managerVersion >= 1) {
            Collection("playlist list", playlists.size(), 0);
            for (const LegacyPlaylist& list : playlists) {
                Value("id pair", 0);
                U32(list.id);
                Value("shared playlist", 1);
                Pointer(4, "playlist", playlistVersion);
                if (playlistVersion >= 2) Playlist(list);
            }
            // The cast keeps the bit pattern, so -1 is written as four FF bytes.
            U32(static_cast<std::uint32_t>(active));
            U32(static_cast<std::uint32_t>(playing));
        }
        return out;
    }

    // A list file of earlier versions: the first playlist alone, held by a shared pointer.
    std::string BuildListFile() {
        out.clear();
        seen.clear();
        objects = 0;
        String("serialization::archive");
        out.push_back(static_cast<char>(libraryVersion));
        if (libraryVersion >= 6) out.push_back('\0');
        for (char size : {4, 4, 4, 8}) out.push_back(size);
        U32(1);
        Value("shared playlist", 1);
        Pointer(4, "playlist", playlistVersion);
        // Throws std::out_of_range when there is no playlist. Below playlistVersion 2 the list is
        // not touched and the file ends after the pointer.
        if (playlistVersion >= 2) Playlist(playlists.at(0));
        return out;
    }

private:
    void Playlist(const LegacyPlaylist& list) {
        // The length counts UTF-16 units and not characters, so a surrogate pair counts as two.
        U32(static_cast<std::uint32_t>(list.name.size()));
        for (char16_t unit : list.name) U16(unit);
        Collection("item list", list.items.size(), 1);
        for (const LegacyItem& item : list.items) {
            Value("shared item", 1);
            Pointer(7, "item", itemVersion);
            U32(static_cast<std::uint32_t>(item.kind));
            if (itemVersion >= 5) {
                Collection("meta map", item.meta.size(), 0);
                for (const auto& [code, value] : item.meta) {
                    Value("meta pair", 0);
                    U32(static_cast<std::uint32_t>(code));
                    // With variantTracked each value takes an object number of its own. A playlist
                    // whose first item has two values then gets 0, the item 1, the values 2 and 3,
                    // and the next item 4; without it the next item gets 2.
                    Value("variant", 0, variantTracked);
                    U32(static_cast<std::uint32_t>(value.index()));
                    if (auto v = std::get_if<std::int64_t>(&value))
                        U64(static_cast<std::uint64_t>(*v));
                    if (auto v = std::get_if<std::int32_t>(&value))
                        U32(static_cast<std::uint32_t>(*v));
                    if (auto v = std::get_if<double>(&value)) {
                        // Copies the bits of the double into an integer, so that U64 can write
                        // them low byte first on any host.
                        std::uint64_t raw;
                        std::memcpy(&raw, v, 8);
                        U64(raw);
                    }
                    if (auto v = std::get_if<std::string>(&value)) String(*v);
                }
            }
            if (itemVersion >= 6) {
                Collection("tech list", item.tech.size(), 0);
                for (const auto& [key, value] : item.tech) {
                    Value("tech pair", 0);
                    String(key);
                    String(value);
                }
            }
        }
        U32(static_cast<std::uint32_t>(list.current));
    }

    // A class's tracking flag and version, the first time the class occurs.
    void ClassInfo(const std::string& cls, std::uint32_t version, bool tracked) {
        out.push_back(tracked ? 1 : 0);
        // The width of the version depends on the library: four bytes above 7, two for exactly 6,
        // and one for the rest, which includes 7. Item version 6 is thus 06 00 00 00, 06 00 or 06.
        if (libraryVersion > 7) {
            U32(version);
        } else if (libraryVersion == 6) {
            U16(static_cast<std::uint16_t>(version));
        } else {
            out.push_back(static_cast<char>(version));
        }
        seen.insert(cls);
    }
    // The class description comes before the object number and is written once, while a tracked
    // value gets a number every time.
    void Value(const std::string& cls, std::uint32_t version, bool tracked = false) {
        if (!seen.count(cls)) ClassInfo(cls, version, tracked);
        if (tracked) U32(objects++);
    }
    // The parameter itemVersion hides the member of that name. It is the version of the
    // collection's direct elements, such as 1 for the shared item, and has to match what Value
    // writes for them.
    void Collection(const std::string& cls, size_t count, std::uint32_t itemVersion) {
        Value(cls, 0);
        U32(static_cast<std::uint32_t>(count));
        if (libraryVersion > 3) U32(itemVersion);
    }
    // Every playlist and item is a new tracked object.
    void Pointer(std::uint16_t classId, const std::string& cls, std::uint32_t version) {
        U16(classId);
        if (!seen.count(cls)) ClassInfo(cls, version, true);
        U32(objects++);
    }
    // Shifting puts the low byte first whatever the host's byte order: 0x0102 becomes 02 01.
    void U16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
    // The length is in bytes and no terminator follows, so embedded zeros are kept.
    void String(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out += s;
    }

    std::string out;
    std::set<std::string> seen;
    std::uint32_t objects = 0;
};

}  // namespace test
