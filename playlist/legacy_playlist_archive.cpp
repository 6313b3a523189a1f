/*
 * Turns the bytes of an old binary playlist archive into playlist objects, either a whole set of
 * playlists or a single list. A bounds-checked cursor feeds a reader that checks the header first,
 * because the archive version found there fixes the width of later fields. The reader then walks
 * the nested objects strictly in stored order, and a failed read ends the walk with false. Class
 * details appear in the stream once, at the first object of the class, and tracked objects are
 * numbered in one shared sequence, so skipping or reordering a step misreads what follows. Items
 * pass through the caller's filter before they enter a playlist.
 */
#include "playlist/legacy_playlist_archive.h"

#include "app/text_convert.h"
#include "playlist/classic_number_text.h"
#include "playlist/media_value_format.h"

#include <cstring>
#include <map>
#include <optional>
#include <variant>

namespace {

constexpr char kSignature[] = "serialization::archive";
// The newest archive format whose layout this reader knows.
constexpr unsigned kNewestLibraryVersion = 19;

// Highest class versions this reader understands; an object of a newer version fails the read,
// since its fields could not be located.
constexpr std::uint32_t kManagerVersion = 1;
constexpr std::uint32_t kPlaylistVersion = 2;
constexpr std::uint32_t kItemVersion = 6;

// Stands in for an object id when the class is untracked, so that such an item is not entered in
// items_.
constexpr std::uint32_t kUntrackedObject = 0xFFFFFFFFu;

// Bounded little-endian reads; every read fails once the bytes run out.
class ByteCursor {
public:
    // Keeps a pointer into the string without copying it, so the string must outlive the cursor
    // and stay unchanged.
    explicit ByteCursor(const std::string& bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), left_(bytes.size()) {}

    size_t Left() const { return left_; }

    // The length is compared before the pointer moves, so a failed skip leaves the position as it
    // was.
    bool Skip(size_t n) {
        if (n > left_) return false;
        data_ += n;
        left_ -= n;
        return true;
    }
    bool PeekByte(unsigned& value) const {
        if (left_ == 0) return false;
        value = data_[0];
        return true;
    }
    // Builds the number by shifts, so the host's byte order does not matter: the bytes 13 02 give
    // 0x0213, which is 531. The width may be 8 at most. When too few bytes are left, neither the
    // value nor the position changes.
    bool Unsigned(size_t width, std::uint64_t& value) {
        if (width > left_) return false;
        value = 0;
        for (size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(data_[i]) << (8 * i);
        return Skip(width);
    }
    bool U8(std::uint32_t& value) { return Narrow(1, value); }
    bool U32(std::uint32_t& value) { return Narrow(4, value); }
    bool I16(std::int32_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(2, raw)) return false;
        // Going through 16 bits restores the sign: FF FF becomes -1, which PointerPreamble takes
        // as a null pointer, not 65535.
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
        return true;
    }
    bool I32(std::int32_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(4, raw)) return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        return true;
    }
    bool I64(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(8, raw)) return false;
        value = static_cast<std::int64_t>(raw);
        return true;
    }
    bool F64(double& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(8, raw)) return false;
        // Copies the bit pattern, which takes for granted that the host's double has the same
        // 8-byte format as the writer's.
        std::memcpy(&value, &raw, sizeof value);
        return true;
    }
    // A 4-byte length followed by that many bytes.
    bool String(std::string& value) {
        std::uint32_t length = 0;
        // The length is checked against the remaining bytes before the assignment, so a corrupt
        // length cannot cause a huge allocation or a read past the end.
        if (!U32(length) || length > left_) return false;
        value.assign(reinterpret_cast<const char*>(data_), length);
        return Skip(length);
    }
    // A 4-byte length in UTF-16 units followed by the units; a lone surrogate is kept as it is.
    bool WideString(std::wstring& value) {
        std::uint32_t units = 0;
        // Dividing the bytes left avoids the overflow that doubling the count could bring. With 5
        // bytes left, 2 units pass and 3 fail.
        if (!U32(units) || units > left_ / 2) return false;
        value.clear();
        for (std::uint32_t i = 0; i < units; ++i) {
            std::uint32_t unit = data_[2 * i] | (data_[2 * i + 1] << 8);
            // The test on i + 1 keeps the look at the second unit inside this string, so a high
            // surrogate at its end is not joined with bytes of the next field.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
                std::uint32_t low = data_[2 * i + 2] | (data_[2 * i + 3] << 8);
                if (low >= 0xDC00 && low < 0xE000) {
                    // A pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    value.push_back(
                        static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                    ++i;
                    continue;
                }
            }
            value.push_back(static_cast<wchar_t>(unit));
        }
        return Skip(static_cast<size_t>(units) * 2);
    }

private:
    // The width must not exceed 4, or the cast would drop the upper bytes.
    bool Narrow(size_t width, std::uint32_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(width, raw)) return false;
        value = static_cast<std::uint32_t>(raw);
        return true;
    }

    const unsigned char* data_;
    size_t left_;
};

// What the archive said about a class the first time it met it.
struct ClassInfo {
    // Set by ClassPreamble; from then on the objects of the class come without tracking flag and
    // version, and the values kept here apply to them.
    bool seen = false;
    bool tracked = false;
    std::uint32_t version = 0;
    std::int32_t pointerClassId = -1;  // classes read through pointers only
};

using MetaValue = std::variant<std::int64_t, std::int32_t, double, std::string>;

// Good for one read: the cursor, the class details and the object numbering all move forward and
// are not reset.
class ArchiveReader {
public:
    // Both arguments are held by reference or pointer, so they must live as long as the reader.
    ArchiveReader(const std::string& bytes, const LegacyItemFilter& keep)
        : in_(bytes), keep_(keep) {}

    bool Read(PlaylistsFileData& data) {
        if (!ReadHeader()) return false;
        if (!ObjectPreamble(manager_)) return false;
        if (manager_.version > kManagerVersion) return false;
        // Version 0 of the manager counts as an empty set: success, with no playlists added and
        // the indexes untouched.
        if (manager_.version < 1) return true;
        std::uint32_t count = 0;
        if (!CollectionStart(playlistList_, count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            PlaylistsFileData::Entry entry;
            if (!ObjectPreamble(playlistPair_) || !in_.U32(entry.id)) return false;
            if (!ObjectPreamble(playlistShared_) || !ReadPlaylistPointer(entry.playlist))
                return false;
            // Entries are added as they are read, so after a later failure data still holds the
            // earlier ones, and a caller must go by the result.
            data.playlists.push_back(std::move(entry));
        }
        return in_.I32(data.activeIndex) && in_.I32(data.playingIndex);
    }

    // A list file: one playlist held by a shared pointer at the top of the archive.
    bool ReadListFile(PlaylistPtr& list) {
        if (!ReadHeader()) return false;
        if (!ObjectPreamble(playlistShared_) || !ReadPlaylistPointer(list)) return false;
        return list != nullptr;
    }

private:
    bool ReadHeader() {
        std::string signature;
        if (!in_.String(signature) || signature != kSignature) return false;
        std::uint32_t version = 0;
        if (!in_.U8(version) || version == 0 || version > kNewestLibraryVersion) return false;
        // The version is one byte on disk, followed by a zero byte from version 6 on (version 7
        // wrote the zero only sometimes).
        unsigned next = 0;
        // For version 7 the next byte decides. The size of int follows, which must be 4, so a zero
        // here can only be the padding.
        if (version == 6 || version >= 8) {
            if (!in_.Skip(1)) return false;
        } else if (version == 7 && in_.PeekByte(next) && next == 0) {
            in_.Skip(1);
        }
        libraryVersion_ = version;
        // Sizes of int, long, float and double, then 1 as an int: a 32-bit little-endian writer.
        static const std::uint32_t kSizes[] = {4, 4, 4, 8};
        for (std::uint32_t expected : kSizes) {
            std::uint32_t size = 0;
            if (!in_.U8(size) || size != expected) return false;
        }
        std::int32_t one = 0;
        return in_.I32(one) && one == 1;
    }

    // Bytes taken by a class version in the stream. A wrong width would shift each field after the
    // first class preamble.
    size_t VersionWidth() const {
        if (libraryVersion_ > 7) return 4;
        if (libraryVersion_ == 7) return 1;
        if (libraryVersion_ == 6) return 2;
        if (libraryVersion_ > 2) return 1;
        return 4;
    }

    bool ClassPreamble(ClassInfo& info) {
        std::uint32_t tracking = 0;
        std::uint64_t version = 0;
        if (!in_.U8(tracking) || !in_.Unsigned(VersionWidth(), version)) return false;
        info.seen = true;
        info.tracked = tracking != 0;
        info.version = static_cast<std::uint32_t>(version);
        return true;
    }

    // Before an object held by value: its class's tracking and version the first time, and an
    // object id when the class is tracked. A value object can only be new, never a reference.
    bool ObjectPreamble(ClassInfo& info) {
        if (!info.seen && !ClassPreamble(info)) return false;
        if (!info.tracked) return true;
        std::uint32_t id = 0;
        // Ids are given out in reading order, so a new object must carry the number of tracked
        // objects before it: the first has 0, the next 1. Another value means that reader and
        // stream have lost step.
        if (!in_.U32(id) || id != objectCount_) return false;
        ++objectCount_;
        return true;
    }

    bool CollectionStart(ClassInfo& info, std::uint32_t& count) {
        if (!ObjectPreamble(info) || !in_.U32(count)) return false;
        // The element version is read just to move past it; archives of version 3 and below do not
        // have it.
        std::uint32_t itemVersion = 0;
        if (libraryVersion_ > 3 && !in_.U32(itemVersion)) return false;
        // Every element takes at least one byte.
        return count <= in_.Left();
    }

    enum class PointerKind { Null, New, Reference };

    // Before an object held by pointer: its class id, the class's tracking and version the first
    // time, and an object id when tracked; an id seen before refers to an object already read.
    bool PointerPreamble(ClassInfo& info, PointerKind& kind, std::uint32_t& objectId) {
        std::int32_t classId = 0;
        if (!in_.I16(classId)) return false;
        if (classId == -1) {
            kind = PointerKind::Null;
            return true;
        }
        if (!info.seen) {
            // The first pointer to a class fixes its id. Playlists and items must have different
            // ids, so an id already taken by the other class is refused; the -1 of a class not yet
            // met cannot match, as negative ids are refused first.
            if (classId < 0 || classId == playlistClass_.pointerClassId ||
                classId == itemClass_.pointerClassId)
                return false;
            info.pointerClassId = classId;
            if (!ClassPreamble(info)) return false;
        } else if (classId != info.pointerClassId) {
            return false;
        }
        kind = PointerKind::New;
        objectId = kUntrackedObject;
        // An untracked object takes no id.
        if (!info.tracked) return true;
        // With 3 tracked objects read so far, id 3 is a new object, 0 to 2 refer back, and 4 or
        // more is an error.
        if (!in_.U32(objectId) || objectId > objectCount_) return false;
        if (objectId < objectCount_) {
            kind = PointerKind::Reference;
            return true;
        }
        ++objectCount_;
        return true;
    }

    bool ReadPlaylistPointer(PlaylistPtr& list) {
        PointerKind kind{};
        std::uint32_t objectId = 0;
        if (!PointerPreamble(playlistClass_, kind, objectId)) return false;
        // Created before the kind is looked at, so a null pointer in the archive yields an empty
        // playlist, not an empty pointer.
        list = std::make_shared<Playlist>();
        // A playlist held twice would be edited through both entries; no writer did that.
        if (kind == PointerKind::Reference) return false;
        if (kind == PointerKind::Null) return true;
        return ReadPlaylist(*list);
    }

    bool ReadPlaylist(Playlist& list) {
        if (playlistClass_.version > kPlaylistVersion) return false;
        // A playlist below version 2 comes out empty, and none of its bytes are consumed.
        if (playlistClass_.version < 2) return true;
        std::uint32_t count = 0;
        if (!in_.WideString(list.name) || !CollectionStart(itemList_, count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            PlaylistItemPtr item;
            if (!ObjectPreamble(itemShared_) || !ReadItemPointer(item)) return false;
            // A null item is dropped without asking the filter. The filter's answer, not the item
            // read, goes into the list, and an empty answer leaves the item out.
            if (PlaylistItemPtr kept = item ? keep_(item) : PlaylistItemPtr()) list.AddItem(kept);
        }
        std::int32_t current = 0;
        if (!in_.I32(current)) return false;
        // The range is that of the list after filtering. An index outside it, such as -1, leaves
        // currentIndex at its initial value.
        if (current >= 0 && current < list.GetCount()) list.currentIndex = current;
        return true;
    }

    bool ReadItemPointer(PlaylistItemPtr& item) {
        PointerKind kind{};
        std::uint32_t objectId = 0;
        if (!PointerPreamble(itemClass_, kind, objectId)) return false;
        if (kind == PointerKind::Null) return true;
        if (kind == PointerKind::Reference) {
            // Numbers are shared with other tracked objects, so an id may be valid and yet not
            // belong to an item; that fails the read.
            auto it = items_.find(objectId);
            if (it == items_.end()) return false;
            item = it->second;
            return true;
        }
        item = std::make_shared<PlaylistItem>();
        // Stores the item as read, before the filter sees it, so a later reference finds the same
        // object and goes through the filter again.
        if (objectId != kUntrackedObject) items_[objectId] = item;
        return ReadItem(*item);
    }

    bool ReadItem(PlaylistItem& item) {
        if (itemClass_.version > kItemVersion) return false;
        // The kind is the item's construction data, ahead of its fields.
        if (!in_.I32(item.kind)) return false;
        // Fields came in stages: up to version 4 just the kind is read, version 5 adds the
        // metadata and version 6 the technical values after it.
        if (itemClass_.version >= 5 && !ReadMeta(item)) return false;
        if (itemClass_.version >= 6 && !ReadTech(item)) return false;
        return true;
    }

    bool ReadMeta(PlaylistItem& item) {
        std::uint32_t count = 0;
        if (!CollectionStart(metaList_, count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t code = 0;
            MetaValue value;
            if (!ObjectPreamble(metaPair_) || !in_.I32(code) || !ReadMetaValue(value)) return false;
            if (!ApplyMeta(item, static_cast<MetaType>(code), value)) return false;
        }
        return true;
    }

    bool ReadMetaValue(MetaValue& value) {
        std::int32_t which = 0;
        if (!ObjectPreamble(metaValue_) || !in_.I32(which)) return false;
        // The number is the position of the type in MetaValue, so the order of the alternatives
        // there and the cases here must agree. An unknown number fails the read, as the size of
        // its value is not known.
        switch (which) {
        case 0: {
            std::int64_t v = 0;
            if (!in_.I64(v)) return false;
            value = v;
            return true;
        }
        case 1: {
            std::int32_t v = 0;
            if (!in_.I32(v)) return false;
            value = v;
            return true;
        }
        case 2: {
            double v = 0;
            if (!in_.F64(v)) return false;
            value = v;
            return true;
        }
        case 3: {
            std::string v;
            if (!in_.String(v)) return false;
            value = std::move(v);
            return true;
        }
        default: return false;
        }
    }

    // The source fields of derived groups must hold the alternative they were written with.
    static bool ApplyMeta(PlaylistItem& item, MetaType code, const MetaValue& value) {
        switch (code) {
        case MetaType::LengthSecondsFloat:
            if (!std::holds_alternative<double>(value)) return false;
            SetDurationMeta(item.meta, std::get<double>(value));
            return true;
        case MetaType::ItemPath:
            if (!std::holds_alternative<std::string>(value)) return false;
            SetPathMeta(item.meta, Utf8ToWide(std::get<std::string>(value)));
            return true;
        case MetaType::FileSizeBytes:
            if (!std::holds_alternative<std::int64_t>(value)) return false;
            SetFileSizeMeta(item.meta, std::get<std::int64_t>(value));
            return true;
        case MetaType::BitrateFloat:
            if (!std::holds_alternative<double>(value)) return false;
            SetBitrateMeta(item.meta, std::get<double>(value));
            return true;
        case MetaType::CreationTimeRaw:
            if (!std::holds_alternative<std::string>(value)) return false;
            // The time is stored as decimal text; it is parsed as a signed number and then taken
            // as unsigned.
            SetCreationTimeMeta(
                item.meta, static_cast<std::uint64_t>(TextToInt64(std::get<std::string>(value))));
            return true;
        default: break;
        }
        std::wstring text;
        // Exactly one of these four tests matches, as the variant holds one alternative. Other
        // codes thus accept a value of any stored type and keep it as text.
        if (const auto* v = std::get_if<std::int64_t>(&value)) text = std::to_wstring(*v);
        if (const auto* v = std::get_if<std::int32_t>(&value)) text = std::to_wstring(*v);
        if (const auto* v = std::get_if<double>(&value)) text = DoubleToText(*v);
        if (const auto* v = std::get_if<std::string>(&value)) text = Utf8ToWide(*v);
        item.SetMetaIfNotEmpty(code, text);
        return true;
    }

    bool ReadTech(PlaylistItem& item) {
        std::uint32_t count = 0;
        if (!CollectionStart(techList_, count)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string key;
            std::string value;
            if (!ObjectPreamble(techPair_) || !in_.String(key) || !in_.String(value)) return false;
            item.SetTech(key, value);
        }
        return true;
    }

    ByteCursor in_;
    const LegacyItemFilter& keep_;
    std::uint32_t libraryVersion_ = 0;
    // Tracked objects met so far, which is also the id the next new one must have; values and
    // pointers both advance it.
    std::uint32_t objectCount_ = 0;
    std::map<std::uint32_t, PlaylistItemPtr> items_;

    // One record per stored class, shared by all its objects: the second playlist's item list
    // finds itemList_ already seen and reads no class preamble.
    ClassInfo manager_;
    ClassInfo playlistList_;
    ClassInfo playlistPair_;
    ClassInfo playlistShared_;
    ClassInfo playlistClass_;
    ClassInfo itemList_;
    ClassInfo itemShared_;
    ClassInfo itemClass_;
    ClassInfo metaList_;
    ClassInfo metaPair_;
    ClassInfo metaValue_;
    ClassInfo techList_;
    ClassInfo techPair_;
};

}  // namespace

// False can leave data partly filled. Bytes after the last field are not looked at.
bool ReadLegacyPlaylistArchive(const std::string& bytes, const LegacyItemFilter& keep,
                               PlaylistsFileData& data) {
    return ArchiveReader(bytes, keep).Read(data);
}

bool ReadLegacyPlaylistListFile(const std::string& bytes, const LegacyItemFilter& keep,
                                PlaylistPtr& list) {
    return ArchiveReader(bytes, keep).ReadListFile(list);
}
