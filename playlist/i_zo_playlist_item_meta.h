#pragma once

#include "app/component_accessor.h"

#include <memory>
#include <string>

struct PlaylistItem;

// The name-pattern tags ("<Title>", "<Album>"...) of the item fields, their descriptions in the
// current language, and the expansion of a pattern for one item. Main thread.
class IZoPlaylistItemMeta {
public:
    // False, outputs untouched, for a code without a tag. tag may be null.
    virtual bool GetTagInfo(int code, std::wstring& description, std::wstring* tag) = 0;
    // The tag with its angle brackets, compared exactly; false, code untouched, when unknown.
    virtual bool FindTagCode(const std::wstring& tag, int& code) = 0;
    // Tags become the item's values; an optional "[...]" section whose tags are all empty vanishes.
    // A null item expands as one without values.
    virtual bool ExpandPattern(const std::wstring& pattern,
                               const std::shared_ptr<PlaylistItem>& item, std::wstring& out) = 0;
    // The pattern with each tag replaced by its description and the brackets removed.
    virtual bool DescribePattern(const std::wstring& pattern, std::wstring& out) = 0;
    virtual ~IZoPlaylistItemMeta() = default;
};

class ZoPlaylistItemMetaEmpty final : public IZoPlaylistItemMeta {
public:
    bool GetTagInfo(int, std::wstring&, std::wstring*) override { return false; }
    bool FindTagCode(const std::wstring&, int&) override { return false; }
    bool ExpandPattern(const std::wstring&, const std::shared_ptr<PlaylistItem>&,
                       std::wstring&) override {
        return false;
    }
    bool DescribePattern(const std::wstring&, std::wstring&) override { return false; }
};

template <>
struct ComponentTraits<IZoPlaylistItemMeta> {
    static constexpr const char* kName = "ZoPlaylistItemMeta";
    using Empty = ZoPlaylistItemMetaEmpty;
};
