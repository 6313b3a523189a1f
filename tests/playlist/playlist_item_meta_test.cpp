/*
 * Checks the two sources of an item's meta fields: texts written with Set, and texts made from a
 * duration, file size or path. A written text hides the made one until the underlying value is set
 * again, which the first test follows step by step. The second reads the fields back through
 * ForEach, whose filter decides which codes are visited.
 */
#include "playlist/playlist_item_meta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Field(const PlaylistItemMeta& meta, MetaType code) {
    std::wstring text;
    return meta.Get(code, text) ? text : L"<absent>";
}

std::vector<int> Codes(const PlaylistItemMeta& meta, bool (*wanted)(MetaType)) {
    std::vector<int> codes;
    meta.ForEach(wanted, [&codes](MetaType code, const std::wstring&) {
        codes.push_back(static_cast<int>(code));
    });
    return codes;
}

bool Any(MetaType) { return true; }

}  // namespace

TEST(PlaylistItemMeta, AWrittenTextStandsInForAMadeFieldUntilTheValueIsSetAgain) {
    PlaylistItemMeta meta;
    // Written before the duration, this text is lost when SetDuration runs; 65.25 seconds then
    // reads as 01:05.
    meta.Set(MetaType::LengthHhmmss, L"early");
    meta.SetDuration(65.25);
    EXPECT_EQ(Field(meta, MetaType::LengthHhmmss), L"01:05");
    meta.Set(MetaType::LengthHhmmss, L"custom");
    meta.Set(MetaType::Album, L"kept");
    EXPECT_EQ(Field(meta, MetaType::LengthHhmmss), L"custom");
    EXPECT_EQ(Field(meta, MetaType::LengthHhmmssxxx), L"01:05.250");
    meta.SetDuration(1);
    EXPECT_EQ(Field(meta, MetaType::LengthHhmmss), L"00:01");
    EXPECT_EQ(Field(meta, MetaType::Album), L"kept");
}

TEST(PlaylistItemMeta, FieldsComeInCodeOrderAndOnlyTheWantedAreMade) {
    PlaylistItemMeta meta;
    EXPECT_TRUE(meta.empty());
    // The fields are set out of order, highest code first, to show that ForEach sorts them by
    // code.
    meta.Set(static_cast<MetaType>(2000), L"x");
    meta.SetFileSize(5);
    meta.Set(MetaType::LengthSamples, L"9");
    meta.SetPath(L"/v/a.mp4");
    meta.Set(MetaType::Title, L"");  // present, though empty
    meta.Set(MetaType::FilenameExt, L"shown.mp4");
    EXPECT_FALSE(meta.empty());
    EXPECT_EQ(Codes(meta, Any),
              (std::vector<int>{0, 1013, 1014, 1015, 1016, 1017, 1019, 1020, 2000}));
    EXPECT_EQ(Codes(meta, IsStoredMetaType), (std::vector<int>{0, 1017, 1019, 2000}));
    EXPECT_EQ(meta.All().at(MetaType::FilenameExt), L"shown.mp4");
    EXPECT_EQ(meta.All().at(MetaType::Filename), L"a");
    EXPECT_TRUE(meta.Has(MetaType::Title));
    EXPECT_FALSE(meta.Has(MetaType::Subsong));
}
