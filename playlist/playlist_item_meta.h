#pragma once

#include "playlist/meta_type.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The fields of one playlist item, by code. Texts written as they are sit in one array sorted by
// code. The fields that follow from one value (a path, a duration, a file size, a bit rate, a
// creation time: see the setters in media_value_format.h) keep only that value and are made as
// text when asked for, so that an item nobody looks at holds none of its display texts. A text
// written to such a field takes its place until the value is set again; a made text that comes
// out empty is an absent field. Not thread-safe; reading from several threads at once is safe.
class PlaylistItemMeta {
public:
    // True when the field is present, also with an empty text; the text is copied out then.
    bool Get(MetaType code, std::wstring& text) const;
    bool Has(MetaType code) const;
    // Writes the text as it is, replacing what the field held or was made from.
    void Set(MetaType code, std::wstring text);
    bool empty() const;

    // Calls visit(code, text) for each present field that wanted(code) accepts, in the order of
    // the codes; only those fields' texts are made.
    void ForEach(const std::function<bool(MetaType)>& wanted,
                 const std::function<void(MetaType, const std::wstring&)>& visit) const;
    // Every present field, made ones included.
    std::map<MetaType, std::wstring> All() const;

    // The values the made fields come from; each replaces its fields' texts.
    void SetPath(const std::wstring& path);
    void SetDuration(double seconds);
    void SetFileSize(std::int64_t bytes);
    void SetBitrate(double kbps);
    void SetCreationTime(std::uint64_t fileTime);

private:
    enum Value : std::uint8_t {
        kPath = 1,
        kDuration = 2,
        kFileSize = 4,
        kBitrate = 8,
        kCreationTime = 16
    };

    const std::wstring* FindWritten(MetaType code) const;
    void EraseWritten(MetaType first, MetaType last);
    // A value is set: the texts written to the fields made from it (codes, in order) go.
    template <class T>
    void Take(Value value, std::span<const MetaType> codes, T& member, const T& given) {
        EraseWritten(codes.front(), codes.back());
        member = given;
        values_ |= value;
    }
    // The made text of the code; false when the code is not made from a value that is set, or
    // its text comes out empty.
    bool Make(MetaType code, std::wstring& text) const;

    std::vector<std::pair<MetaType, std::wstring>> written_;
    std::wstring path_;
    double duration_ = 0;
    double bitrate_ = 0;
    std::int64_t fileSize_ = 0;
    std::uint64_t creationTime_ = 0;
    std::uint8_t values_ = 0;  // the Value bits of the values that are set
};
