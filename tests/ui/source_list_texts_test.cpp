/*
 * Checks the texts of a track list: column cells read from an item's technical values, and the
 * totals and status line below it. The column test feeds one shared item step by step, so each
 * expectation depends on the values set before it. The totals test passes the sum of seconds
 * straight on to the formatter.
 */
#include "playlist/media_value_format.h"
#include "ui/encoding/source_column.h"
#include "ui/encoding/track_totals.h"

#include <gtest/gtest.h>

namespace {

PlaylistItemPtr Clip(double seconds) {
    auto item = std::make_shared<PlaylistItem>();
    SetDurationMeta(item->meta, seconds);
    return item;
}

TEST(SourceListTextsTest, CustomColumnsReadTheTechnicalValues) {
    auto item = std::make_shared<PlaylistItem>();
    SourceColumn number(SourceColumn::Number);
    SourceColumn resolution(SourceColumn::Resolution);
    std::wstring text = L"stale";
    number.GetText(text, item);
    EXPECT_EQ(text, L"");
    // A width alone must give no half-made text such as "1280x".
    item->SetTech("v_width", "1280");
    resolution.GetText(text, item);
    EXPECT_EQ(text, L"");  // both keys or nothing
    item->SetTech("v_height", "720");
    item->SetTech("pl_index_in_playlist", "3");
    resolution.GetText(text, item);
    EXPECT_EQ(text, L"1280x720");
    number.GetText(text, item);
    EXPECT_EQ(text, L"3");

    ZoMultiLanguageEmpty noLanguage;
    std::vector<IZoPlaylistView::ColumnInfo> columns = SourceColumn::TrackListColumns(noLanguage);
    ASSERT_EQ(columns.size(), 5u);
    std::wstring title;
    columns[0].callback->GetTitle(title);
    EXPECT_EQ(title, L"#");
    columns[2].callback->GetTitle(title);
    EXPECT_EQ(title, L"Resolution");
    EXPECT_EQ(columns[1].metaType, 1014);
    EXPECT_EQ(columns[3].metaType, 1009);
    EXPECT_EQ(columns[4].metaType, 1020);
    EXPECT_EQ(columns[1].width, 400);
}

TEST(SourceListTextsTest, TotalsSkipUnknownDurationsAndTheStatusJoinsWhatIsThere) {
    auto unknown = std::make_shared<PlaylistItem>();
    // The item without a duration and the null entry add nothing: 59.6 + 3540.0 = 3599.6, which
    // rounds up to a full hour, where cutting the fraction would show 59:59.
    double total = TrackTotals::SumSeconds({Clip(59.6), unknown, Clip(3540.0), nullptr});
    EXPECT_EQ(TrackTotals::FormatTotal(total), L"01:00:00");
    EXPECT_EQ(TrackTotals::FormatTotal(TrackTotals::SumSeconds({})), L"00:00");
    // An empty part brings no separator with it.
    EXPECT_EQ(TrackTotals::JoinStatus({L"", L"Total tracks: 2 (00:10)"}),
              L"Total tracks: 2 (00:10)");
    EXPECT_EQ(
        TrackTotals::JoinStatus({L"", L"Selected tracks: 1 (00:05)", L"Total tracks: 2 (00:10)"}),
        L"Selected tracks: 1 (00:05)    Total tracks: 2 (00:10)");
}

}  // namespace
