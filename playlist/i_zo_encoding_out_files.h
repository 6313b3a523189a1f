#pragma once

#include "app/component_accessor.h"

#include <boost/signals2.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct PlaylistItem;

// A titled group of tag codes for the pattern dialog.
struct TagGroup {
    std::wstring title;
    std::vector<int> codes;
};

// The user's output file-name pattern and the names it gives. Main thread.
class IZoEncodingOutFiles {
public:
    using PatternChangedSignal = boost::signals2::signal<void(const std::wstring& pattern)>;

    // Cleared, then filled with the groups keyed 0 to 3.
    virtual void GetTagGroups(std::map<int, TagGroup>& groups) = 0;
    // The output name relative to the destination folder, "/" between its sub-folders; it may be
    // empty. Only the pattern's own backslashes make sub-folders: one in a tag value or the
    // source's file name stays a plain character of the name. False, name untouched, when the tag
    // catalogue is missing.
    virtual bool MakeOutputName(const std::shared_ptr<PlaylistItem>& item, std::wstring& name) = 0;
    // Cleared, then filled with the built-in patterns.
    virtual void GetPresetPatterns(std::vector<std::wstring>& patterns) = 0;
    // Stores, saves and announces a pattern that differs from the current one.
    virtual void SetPattern(const std::wstring& pattern) = 0;
    virtual std::wstring GetPattern() = 0;
    virtual boost::signals2::connection ConnectPatternChanged(
        const PatternChangedSignal::slot_type& slot) = 0;
    virtual ~IZoEncodingOutFiles() = default;
};

class ZoEncodingOutFilesEmpty final : public IZoEncodingOutFiles {
public:
    void GetTagGroups(std::map<int, TagGroup>& groups) override { groups.clear(); }
    bool MakeOutputName(const std::shared_ptr<PlaylistItem>&, std::wstring&) override {
        return false;
    }
    void GetPresetPatterns(std::vector<std::wstring>& patterns) override { patterns.clear(); }
    void SetPattern(const std::wstring&) override {}
    std::wstring GetPattern() override { return {}; }
    boost::signals2::connection ConnectPatternChanged(
        const PatternChangedSignal::slot_type&) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoEncodingOutFiles> {
    static constexpr const char* kName = "ZoEncodingOutFiles";
    using Empty = ZoEncodingOutFilesEmpty;
};
