/*
 * Builds playlist archives in memory, reads them with ReadLegacyPlaylistArchive and compares the
 * resulting playlists, items and indexes. TwoPlaylists is the common starting point; a test
 * changes a version, an item or some raw bytes before the reader gets the byte string from Build.
 * The item filter decides which items stay, and so where the current index ends up. The last test
 * goes through the manager instead and parses the file it saves.
 */
#include "playlist/legacy_playlist_archive.h"

#include "playlist/media_value_format.h"
#include "playlist/playlists_file.h"
#include "protobuf/playlist.pb.h"
#include "tests/playlist/legacy_archive_builder.h"
#include "tests/playlist/manager_environment.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

namespace {

// Returning the item keeps it, returning null drops it. The comparison is case-sensitive and a
// missing key reads as empty text, so "rs" and no key at all both lead to a drop.
const LegacyItemFilter kKeepOwn = [](const PlaylistItemPtr& item) {
    return item->GetTech("program_key", "") == "RS" ? item : PlaylistItemPtr();
};

// A file item as the program of that time stored it.
test::LegacyItem FileItem() {
    test::LegacyItem item;
    // The stored type matters as much as the code: 1012 is a double, 1019 a 64-bit integer and
    // 1023 a number kept as text. Code 2000 is expected back as the text 7, while the empty text
    // under code 3 must leave no field.
    item.meta = {
        {0, std::string("Clip title")},
        {1012, 65.25},
        {1017, std::string("/films/clip.mp4")},
        {1019, std::int64_t{1536}},
        {1022, 127.6},
        {1023, std::string("133000000000000000")},
        {1001, std::int32_t{2}},
        {2000, std::int64_t{7}},
        {3, std::string("")},
    };
    // The explicit length 3 keeps the zero byte and the 0x01 after it; without it the string would
    // end after "v". The program key is stored twice and must come out once.
    item.tech = {
        {"program_key", "RS"}, {"rs_video", std::string("v\0\x01", 3)}, {"program_key", "RS"}};
    return item;
}

// What reading FileItem() must give: derived fields rebuilt by the value setters.
PlaylistItemMeta ExpectedFileMeta() {
    PlaylistItemMeta meta;
    meta.Set(MetaType::Title, L"Clip title");
    SetDurationMeta(meta, 65.25);
    SetPathMeta(meta, L"/films/clip.mp4");
    SetFileSizeMeta(meta, 1536);
    SetBitrateMeta(meta, 127.6);
    SetCreationTimeMeta(meta, 133000000000000000ull);
    meta.Set(MetaType::Channels, L"2");
    meta.Set(static_cast<MetaType>(2000), L"7");
    return meta;
}

test::LegacyArchive TwoPlaylists() {
    test::LegacyArchive archive;
    test::LegacyItem dvd;
    dvd.kind = 256;
    dvd.meta = {{1017, std::string("/discs/film")}, {0, std::string("DVD (film)")}};
    dvd.tech = {{"program_key", "RS"}};
    // The numbers 3 and 5 are playlist ids; active and playing below are positions in this list.
    archive.playlists = {{3, u"Films \u00e9\U0001F3AC", {FileItem(), dvd}, 1},
                         {5, u"Second", {}, -1}};
    archive.active = 1;
    archive.playing = 0;
    return archive;
}

TEST(LegacyPlaylistArchive, ReadsTheNewestClassVersionsIntoItems) {
    PlaylistsFileData data;
    ASSERT_TRUE(ReadLegacyPlaylistArchive(TwoPlaylists().Build(), kKeepOwn, data));
    ASSERT_EQ(data.playlists.size(), 2u);
    EXPECT_EQ(data.activeIndex, 1);
    EXPECT_EQ(data.playingIndex, 0);
    const Playlist& films = *data.playlists[0].playlist;
    EXPECT_EQ(data.playlists[0].id, 3u);
    EXPECT_EQ(films.name, L"Films \u00e9\U0001F3AC");
    ASSERT_EQ(films.GetCount(), 2);
    EXPECT_EQ(films.currentIndex, 1);
    const PlaylistItem& file = *films.GetItemAt(0);
    EXPECT_EQ(file.kind, 2);
    EXPECT_EQ(file.meta.All(), ExpectedFileMeta().All());
    // The archive does not hold pl_index_in_playlist. It is added on reading, and the first item
    // gets 1.
    EXPECT_EQ(file.tech, (PlaylistItemTech{{"program_key", "RS"},
                                           {"rs_video", std::string("v\0\x01", 3)},
                                           {"pl_index_in_playlist", "1"}}));
    EXPECT_EQ(films.GetItemAt(1)->kind, 256);
    EXPECT_EQ(data.playlists[1].id, 5u);
    EXPECT_EQ(data.playlists[1].playlist->GetCount(), 0);
    EXPECT_EQ(data.playlists[1].playlist->currentIndex, -1);
}

// Older class versions hold less; what they hold is read the same way.
TEST(LegacyPlaylistArchive, ReadsEveryOlderClassVersion) {
    struct Case {
        std::uint32_t manager;
        std::uint32_t playlist;
        std::uint32_t item;
        size_t playlists;
        bool meta;
    };
    const Case cases[] = {
        {1, 2, 5, 2, true},   // fields without named values: the program key is gone with them
        {1, 2, 4, 2, false},  // the kind alone
        {1, 1, 6, 2, false},  // playlists without content
        {1, 0, 6, 2, false}, {0, 2, 6, 0, false},  // no playlists at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manager << "/" << c.playlist << "/" << c.item);
        test::LegacyArchive archive = TwoPlaylists();
        archive.managerVersion = c.manager;
        archive.playlistVersion = c.playlist;
        archive.itemVersion = c.item;
        PlaylistsFileData data;
        // Items that no longer carry a key are kept here so that their content can be compared.
        ASSERT_TRUE(ReadLegacyPlaylistArchive(
            archive.Build(), [](const PlaylistItemPtr& i) { return i; }, data));
        ASSERT_EQ(data.playlists.size(), c.playlists);
        if (c.playlists == 0) continue;
        const Playlist& films = *data.playlists[0].playlist;
        EXPECT_EQ(films.GetCount(), c.playlist >= 2 ? 2 : 0);
        EXPECT_EQ(films.name.empty(), c.playlist < 2);
        if (c.playlist < 2) continue;
        EXPECT_EQ(films.GetItemAt(0)->meta.empty(), !c.meta);
        if (c.meta) {
            EXPECT_EQ(films.GetItemAt(0)->meta.All(), ExpectedFileMeta().All());
        }
        // Item versions 4 and 5 bring no named values, so the added position is the only one left.
        // kKeepOwn would have dropped these items.
        EXPECT_EQ(films.GetItemAt(0)->tech, (PlaylistItemTech{{"pl_index_in_playlist", "1"}}));
        EXPECT_EQ(films.GetItemAt(1)->kind, 256);
    }
}

TEST(LegacyPlaylistArchive, LayoutFollowsTheWritersLibraryVersion) {
    // Seven versions and two flags give 14 archives with the same content, so the reader has to
    // take the layout from the archive itself.
    for (unsigned version : {4u, 5u, 6u, 7u, 9u, 12u, 18u}) {
        for (bool variantTracked : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "library version " << version << " tracked " << variantTracked);
            test::LegacyArchive archive = TwoPlaylists();
            archive.libraryVersion = version;
            archive.variantTracked = variantTracked;
            PlaylistsFileData data;
            ASSERT_TRUE(ReadLegacyPlaylistArchive(archive.Build(), kKeepOwn, data));
            ASSERT_EQ(data.playlists.size(), 2u);
            EXPECT_EQ(data.playlists[0].playlist->GetItemAt(0)->meta.All(),
                      ExpectedFileMeta().All());
        }
    }
}

TEST(LegacyPlaylistArchive, DropsForeignItemsAndKeepsTheCurrentIndexInRange) {
    test::LegacyArchive archive = TwoPlaylists();
    test::LegacyItem foreign = FileItem();
    foreign.tech = {{"program_key", "rs"}};
    test::LegacyItem keyless = FileItem();
    keyless.tech.clear();
    archive.playlists[0].items = {FileItem(), foreign, keyless};
    // Position 2 is the keyless item, which the filter drops. One item remains, so the index comes
    // back as 0. In the second playlist nothing remains and 0 becomes -1.
    archive.playlists[0].current = 2;
    archive.playlists[1].items = {foreign};
    archive.playlists[1].current = 0;
    PlaylistsFileData data;
    ASSERT_TRUE(ReadLegacyPlaylistArchive(archive.Build(), kKeepOwn, data));
    EXPECT_EQ(data.playlists[0].playlist->GetCount(), 1);
    EXPECT_EQ(data.playlists[0].playlist->currentIndex, 0);
    EXPECT_EQ(data.playlists[1].playlist->GetCount(), 0);
    EXPECT_EQ(data.playlists[1].playlist->currentIndex, -1);
}

TEST(LegacyPlaylistArchive, RefusesWhatItCannotReadFaithfully) {
    auto refuses = [](test::LegacyArchive archive) {
        PlaylistsFileData data;
        return !ReadLegacyPlaylistArchive(archive.Build(), kKeepOwn, data);
    };
    test::LegacyArchive newer = TwoPlaylists();
    // One above the newest version that is read: 6 for items, 2 for playlists and 1 for the
    // manager. A newer class may be laid out differently, so the whole read fails.
    newer.itemVersion = 7;
    EXPECT_TRUE(refuses(newer));
    newer = TwoPlaylists();
    newer.playlistVersion = 3;
    EXPECT_TRUE(refuses(newer));
    newer = TwoPlaylists();
    newer.managerVersion = 2;
    EXPECT_TRUE(refuses(newer));
    test::LegacyArchive wrongAlternative = TwoPlaylists();
    // Text that looks like a number is still refused, because code 1012 is stored as a double. The
    // same holds below for the 32-bit 5 under code 1019, though its value would fit.
    wrongAlternative.playlists[0].items[0].meta.push_back({1012, std::string("65.25")});
    EXPECT_TRUE(refuses(wrongAlternative));
    test::LegacyArchive sizeAsInt = TwoPlaylists();
    sizeAsInt.playlists[0].items[0].meta.push_back({1019, std::int32_t{5}});
    EXPECT_TRUE(refuses(sizeAsInt));

    // A 64-bit writer's archive: 8-byte long.
    std::string bytes = TwoPlaylists().Build();
    // Overwrites the byte at offset 29. The sum starts with the 4-byte length that the next case
    // replaces, so a change to the front of the archive moves this position.
    bytes[4 + 22 + 2 + 1] = 8;
    PlaylistsFileData data;
    EXPECT_FALSE(ReadLegacyPlaylistArchive(bytes, kKeepOwn, data));
    // A length that claims more than the file holds.
    bytes = TwoPlaylists().Build();
    bytes.replace(0, 4, std::string("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(ReadLegacyPlaylistArchive(bytes, kKeepOwn, data));
}

TEST(LegacyPlaylistArchive, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    const std::string bytes = TwoPlaylists().Build();
    // The loop stops one byte short of the full archive, and length 0 covers empty input. substr
    // copies, so the bytes behind the cut are not there to be read by accident.
    for (size_t length = 0; length < bytes.size(); ++length) {
        PlaylistsFileData data;
        EXPECT_FALSE(ReadLegacyPlaylistArchive(bytes.substr(0, length), kKeepOwn, data)) << length;
    }
}

// The manager takes an old file in and writes the current format back.
TEST(LegacyPlaylistArchive, ManagerLoadsAnOldFileAndSavesTheMessageFormat) {
    test::ManagerEnvironment env;
    // The file must be in place before the manager is created. The end of the inner block releases
    // the manager, which writes the file that is parsed afterwards.
    env.dir.Write("playlists.bin", TwoPlaylists().Build());
    {
        auto mgr = env.MakeManager();
        EXPECT_EQ(mgr->GetPlaylistCount(), 2);
        // Position 1 in the archive has become id 5 and position 0 id 3. The playing item is the
        // one at current position 1 of playlist 3, the disc of kind 256.
        EXPECT_EQ(mgr->GetActivePlaylistId(), 5u);
        EXPECT_EQ(mgr->GetPlayingPlaylistId(), 3u);
        PlaylistItemId playing = 0;
        PlaylistItemPtr item = mgr->GetPlayingItem(&playing);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind, 256);
    }
    const std::string saved = test::ReadFileBytes(env.dir.path() / "playlists.bin");
    playlist::PlaylistManagerData message;
    ASSERT_TRUE(message.ParseFromString(saved));
    ASSERT_EQ(message.items_size(), 2);
    EXPECT_EQ(message.items(0).playlist().items_size(), 2);
}

}  // namespace
