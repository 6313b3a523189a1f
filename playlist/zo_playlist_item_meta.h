#pragma once

#include "app/i_zo_multi_language.h"
#include "app/i_zo_query_interface.h"
#include "playlist/i_zo_playlist_item_meta.h"

#include <boost/signals2.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The tag catalogue. The table is built on first use and rebuilt with new descriptions whenever
// the language component reports a reload, or sooner: the main window rebuilds its columns on the
// same signal and hears it first, so a table made for another language is stale whoever asks.
class ZoPlaylistItemMeta final : public IZoPlaylistItemMeta {
public:
    explicit ZoPlaylistItemMeta(IZoQueryInterface* registry);
    ~ZoPlaylistItemMeta() override;

    bool GetTagInfo(int code, std::wstring& description, std::wstring* tag) override;
    bool FindTagCode(const std::wstring& tag, int& code) override;
    bool ExpandPattern(const std::wstring& pattern, const std::shared_ptr<PlaylistItem>& item,
                       std::wstring& out) override;
    bool DescribePattern(const std::wstring& pattern, std::wstring& out) override;

private:
    struct TagRow {
        int code;
        std::wstring tag;
        std::wstring description;
    };

    void BuildTagTable(bool rebuild);
    const TagRow* FindByTag(const std::wstring& tag) const;
    // inner is the section's text without brackets; optional sections lose their brackets.
    void ExpandSection(std::wstring& out, size_t innerBegin, size_t innerLength, bool optional,
                       const PlaylistItem& item) const;

    IZoQueryInterface* registry_;
    std::vector<TagRow> rows_;
    std::map<int, size_t> byCode_;
    std::map<std::wstring, size_t> byTag_;
    boost::signals2::scoped_connection languageReloaded_;
    std::weak_ptr<IZoMultiLanguage> language_;
    LanguageInfo builtFor_;
};
