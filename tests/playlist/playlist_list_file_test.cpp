/*
 * Saves a playlist of two items under several file names, then compares the bytes or reads the
 * items back. The extension picks the form: plain M3U, M3U8 with a byte order mark, or the
 * companion list. SavePlaylistFile gets only a path and the registry, so the items it writes are
 * those that SetUp put into the environment's manager.
 */
#include "playlist/playlist_list_file.h"

#include "playlist/path_resolver.h"
#include "playlist/playlist_item_factory.h"
#include "tests/playlist/fill_environment.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

namespace {

class PlaylistListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto manager = env.Manager();
        // One item has tags and a length, the other neither, so both forms of an #EXTINF line
        // appear in the saved list.
        PlaylistItemPtr tagged = MakeFilePlaylistItem(L"/media/Ä.mkv", 12.4, kPlaylistItemFile);
        tagged->meta.Set(MetaType::TrackArtist, L"Artist");
        tagged->meta.Set(MetaType::Title, L"Song");
        manager->AddItem(tagged, 0);
        manager->AddItem(MakeFilePlaylistItem(L"/media/plain.avi", -1.0, kPlaylistItemFile), 0);
    }

    test::FillEnvironment env;
};

TEST_F(PlaylistListFileTest, M3uFormsWithTitlesLengthsAndByteOrderMark) {
    // 12.4 seconds is written as 12, and an unknown length leaves nothing before the comma. The
    // item without tags shows its file name as its title.
    const std::string body =
        "#EXTM3U\n"
        "#EXTINF:12,Artist - Song\n/media/\xC3\x84.mkv\n"
        "#EXTINF:,plain.avi\n/media/plain.avi\n";
    ASSERT_TRUE(SavePlaylistFile(env.dir.Wide("list.m3u"), &env.registry));
    EXPECT_EQ(test::ReadFileBytes(env.dir.path() / "list.m3u"), body);
    ASSERT_TRUE(SavePlaylistFile(env.dir.Wide("list.M3U8"), &env.registry));
    EXPECT_EQ(test::ReadFileBytes(env.dir.path() / "list.M3U8"), "\xEF\xBB\xBF" + body);
}

TEST_F(PlaylistListFileTest, CompanionListRoundTripAndUnknownExtensions) {
    ASSERT_TRUE(SavePlaylistFile(env.dir.Wide("list.tsppl"), &env.registry));
    std::vector<PlaylistItemPtr> items;
    ASSERT_TRUE(ReadPlaylistFile(items, env.dir.Wide("list.tsppl"), &env.registry));
    EXPECT_EQ(test::ItemPaths(items),
              (std::vector<std::wstring>{L"/media/Ä.mkv", L"/media/plain.avi"}));
    std::wstring artist;
    // The artist comes back as a field of its own; an M3U list holds it only inside the title
    // text.
    EXPECT_TRUE(items[0]->GetMeta(MetaType::TrackArtist, artist));
    EXPECT_EQ(artist, L"Artist");

    EXPECT_FALSE(SavePlaylistFile(env.dir.Wide("list.txt"), &env.registry));
    // An unknown extension must be refused before the file is created, so no empty file is left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(env.dir.path() / "list.txt"));
    EXPECT_FALSE(SavePlaylistFile(env.dir.Wide("no-folder/list.m3u"), &env.registry));
}

TEST(MakeExtinfTitle, ArtistFieldsInTheirOrderElseTheDisplayName) {
    // The track artist goes before the album artist, and that before the composer. With none of
    // them the separator is left out too.
    const struct {
        std::vector<std::pair<MetaType, std::wstring>> meta;
        std::wstring expected;
    } cases[] = {
        {{{MetaType::Title, L"T"}}, L"T"},
        {{{MetaType::Title, L"T"}, {MetaType::Composer, L"C"}}, L"C / T"},
        {{{MetaType::Title, L"T"}, {MetaType::Composer, L"C"}, {MetaType::AlbumArtist, L"B"}},
         L"B / T"},
        {{{MetaType::Title, L"T"}, {MetaType::AlbumArtist, L"B"}, {MetaType::TrackArtist, L"A"}},
         L"A / T"},
        {{}, L"unknown"},
    };
    for (const auto& c : cases) {
        auto item = std::make_shared<PlaylistItem>();
        for (const auto& [code, text] : c.meta) item->meta.Set(code, text);
        std::wstring title;
        MakeExtinfTitle(title, item, L" / ");
        EXPECT_EQ(title, c.expected);
    }
}

}  // namespace
