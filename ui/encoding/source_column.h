#pragma once

#include "app/i_zo_multi_language.h"
#include "playlist/i_zo_playlist_view.h"

#include <string>
#include <vector>

// The custom columns of the source list's track list: the track's number in its playlist and its
// video resolution, both from the item's technical values. Main thread only.
class SourceColumn final : public IZoPlaylistView::ColumnInfoCallback {
public:
    enum Kind { Number = 0, Resolution = 1 };

    // title: the header of a resolution column, in the current language.
    explicit SourceColumn(int kind, std::wstring title = {})
        : kind_(kind), title_(std::move(title)) {}

    void GetTitle(std::wstring& title) override;
    int GetFormat() override { return 1; }  // right-aligned
    void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>& item) override;

    // The five columns of the track list: "#", name, resolution, length and size.
    static std::vector<IZoPlaylistView::ColumnInfo> TrackListColumns(IZoMultiLanguage& language);

    static constexpr unsigned kResolutionTextId = 419;

private:
    int kind_;
    std::wstring title_;
};
