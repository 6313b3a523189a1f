/*
 * Checks how playlists and their items go to disk and come back. Several tests run the whole
 * round: a manager made from the test environment loads the file as it starts, the test inspects
 * or changes it, and its destruction saves, so the end of a scope or a reset() marks the moment of
 * writing. The saved bytes are then parsed as a protobuf message or loaded by a second manager.
 * Other tests leave the manager out and call the parsing, serializing and whole-file functions
 * directly, with bad indexes, size limits, held locks and failing writes.
 */
#include "playlist/playlists_file.h"

#include "app/zo_program_settings.h"
#include "platform/whole_file.h"
#include "platform/wide_path.h"
#include "playlist/media_value_format.h"
#include "playlist/playlist_proto.h"
#include "protobuf/playlist.pb.h"
#include "tests/playlist/legacy_archive_builder.h"
#include "tests/playlist/manager_environment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Accepts files up to 1 GiB. A failed read is recorded as a test failure but does not end the
// test, since EXPECT is not fatal; the caller still gets a string back.
std::string ReadFile(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(bytes, path, 1u << 30));
    return bytes;
}

// ASSERT_TRUE returns only from this helper when the write fails: the test is marked as failed,
// yet the calling test carries on with its next statement.
void WriteFile(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(bytes, path));
}

// Builds an item whose values are easy to spoil on the way through the file: a letter outside
// ASCII, fractions, a large integer and binary tech data. The fractions .25 and .5 used by the
// callers are exact in binary, so their text form is predictable.
PlaylistItemPtr MakeFileItem(const std::wstring& path, double seconds) {
    auto item = std::make_shared<PlaylistItem>();
    item->meta.Set(MetaType::Title, L"Title \u00e9");
    SetPathMeta(item->meta, path);
    SetDurationMeta(item->meta, seconds);
    SetFileSizeMeta(item->meta, 123456789);
    SetBitrateMeta(item->meta, 1500.25);
    SetCreationTimeMeta(item->meta, 133000000000000000ull);
    item->meta.Set(MetaType::LengthSamples, L"1000");  // provider-only: not kept
    item->SetTech("program_key", "RS");
    // The length 9 is given because the data starts with a zero byte; a string made from the bare
    // literal would end there and be empty. The count is 3 control bytes, a space and the 5
    // letters.
    item->SetTech("rs_video", std::string("\0\x01\xff video", 9));
    return item;
}

// Everything a reader can compare: the item fields without the provider-only ones.
std::map<MetaType, std::wstring> Comparable(const PlaylistItemMeta& meta) {
    std::map<MetaType, std::wstring> fields = meta.All();
    fields.erase(MetaType::LengthSamples);
    fields.erase(MetaType::ProviderTag6);
    return fields;
}

// Only the written side goes through Comparable. Should a read item carry one of the provider-only
// fields, the maps differ and the test fails, which is how their absence from the file is checked.
// The tech lists are compared in full, so entries the manager adds must be on both sides; they
// are, because the written items are the same objects the first manager held.
void ExpectSameItems(const PlaylistItemPtr& read, const PlaylistItemPtr& written) {
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->kind, written->kind);
    EXPECT_EQ(read->meta.All(), Comparable(written->meta));
    EXPECT_EQ(read->tech, written->tech);
}

// Saves with one manager, checks the raw message, loads with a second manager and saves again.
// Both the content and the exact bytes have to come back.
TEST(PlaylistsFile, ManagerWithThreePlaylistsReadsBackEqual) {
    test::ManagerEnvironment env;
    std::vector<std::vector<PlaylistItemPtr>> written(3);
    PlaylistItemId playingId = 0;
    {
        // The manager lives only in this block; leaving the block destroys it, and that writes the
        // file read below.
        auto mgr = env.MakeManager();
        // A fresh manager already holds playlist 1, so the two created here get the ids 2 and 3.
        ASSERT_EQ(mgr->CreatePlaylist(L"Holidays"), 2u);
        ASSERT_EQ(mgr->CreatePlaylist(L"Empty"), 3u);
        written[0] = {MakeFileItem(L"/films/a.mp4", 65.25),
                      MakeFileItem(L"\\\\.\\CUE?03:/music/b.flac", 3725.5)};
        auto dvd = std::make_shared<PlaylistItem>();
        dvd->kind = kPlaylistItemDvd;
        SetPathMeta(dvd->meta, L"/discs/film");
        dvd->meta.Set(MetaType::Title, L"DVD (film)");
        // An item with a kind, a field code and a repeated tech key that the other items do not
        // have. Nothing of it may be dropped or merged: the empty album has to come back as a
        // field that is present, and both entries for "k" in their order.
        auto odd = std::make_shared<PlaylistItem>();
        odd->kind = 77;
        odd->meta.Set(static_cast<MetaType>(4321), L"kept");
        odd->meta.Set(MetaType::Album, L"");
        odd->tech = {{"k", "1"}, {"k", "2"}};
        // The third entry is the one that will play. written[2] stays empty and stands for the
        // playlist without items.
        written[1] = {dvd, odd, MakeFileItem(L"/films/c.mkv", 0)};
        for (const auto& item : written[0]) mgr->AddItem(item, 1);
        for (const auto& item : written[1]) mgr->AddItem(item, 2);
        ASSERT_TRUE(mgr->SelectPlaylist(3));
        PlaylistItemId third = 0;
        // GetItemAt answers for the active playlist, so playlist 2 has to be selected to learn the
        // id of its third item. Playlist 3 is selected again afterwards, which makes the active
        // and the playing playlist differ in the saved file.
        ASSERT_TRUE(mgr->SelectPlaylist(2));
        mgr->GetItemAt(2, &third);
        ASSERT_TRUE(mgr->SetPlayingItem(2, third));
        ASSERT_TRUE(mgr->SelectPlaylist(3));
        playingId = third;
    }
    ASSERT_NE(playingId, 0u);

    // Read before the second manager exists, because that one overwrites the file when it ends.
    const std::string firstSave = ReadFile(env.FilePath());
    playlist::PlaylistManagerData message;
    ASSERT_TRUE(message.ParseFromString(firstSave));
    ASSERT_EQ(message.items_size(), 3);
    // The file stores places counted from 0, not ids: playlist 3 is at place 2 and playlist 2 at
    // place 1.
    EXPECT_EQ(message.active_index(), 2);
    EXPECT_EQ(message.playing_index(), 1);
    const playlist::PlaylistItem& stored = message.items(0).playlist().items(0);
    // The codes come in ascending order and hold only what was set as a value. The sample count is
    // missing, and so are the fields made from the path and the duration.
    std::vector<int> codes;
    for (const auto& meta : stored.meta()) codes.push_back(meta.code());
    EXPECT_EQ(codes, (std::vector<int>{0, 1012, 1017, 1019, 1022, 1023}));
    std::vector<std::string> values;
    for (const auto& meta : stored.meta()) values.push_back(meta.value());
    // The values stand in the order of the codes above, for example 1012 with "65.25". Text is
    // stored as UTF-8, so the single character U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(values, (std::vector<std::string>{"Title \xc3\xa9", "65.25", "/films/a.mp4",
                                                "123456789", "1500.25", "133000000000000000"}));
    // Entry 1 is the second one set, after "program_key". Its zero byte and its FF byte must
    // survive, so the comparison again uses an explicit length.
    EXPECT_EQ(stored.tech(1).value(), std::string("\0\x01\xff video", 9));

    auto mgr = env.MakeManager();
    ASSERT_EQ(mgr->GetPlaylistCount(), 3);
    const std::wstring names[] = {L"New Playlist", L"Holidays", L"Empty"};
    for (int i = 0; i < 3; ++i) {
        PlaylistId id = 0;
        std::wstring name;
        ASSERT_TRUE(mgr->GetPlaylistAt(i, id, name));
        EXPECT_EQ(id, static_cast<PlaylistId>(i + 1));
        EXPECT_EQ(name, names[i]);
        // The item count and GetItemAt belong to the active playlist, so each playlist is selected
        // before its items are compared.
        ASSERT_TRUE(mgr->SelectPlaylist(id));
        ASSERT_EQ(mgr->GetItemCount(), static_cast<std::int32_t>(written[i].size()));
        for (size_t k = 0; k < written[i].size(); ++k)
            ExpectSameItems(mgr->GetItemAt(k, nullptr), written[i][k]);
    }
    // Selecting playlists in the loop changes the active one only; the playing playlist is still
    // the one from the file.
    EXPECT_EQ(mgr->GetPlayingPlaylistId(), 2u);
    PlaylistItemPtr playing = mgr->GetPlayingItem(nullptr);
    ExpectSameItems(playing, written[1][2]);
    // The active place is part of the saved bytes, so the third playlist has to be active again,
    // as at the first save, before the manager ends.
    mgr->SelectPlaylist(3);
    mgr.reset();
    EXPECT_EQ(ReadFile(env.FilePath()), firstSave) << "a second save writes the same bytes";
}

TEST(PlaylistsFile, FreshManagerWritesItsOneEmptyPlaylist) {
    test::ManagerEnvironment env;
    // Makes a manager and destroys it at once; the save at its end is all this test needs.
    env.MakeManager().reset();
    playlist::PlaylistManagerData message;
    ASSERT_TRUE(message.ParseFromString(ReadFile(env.FilePath())));
    ASSERT_EQ(message.items_size(), 1);
    EXPECT_EQ(message.items(0).id(), 1u);
    EXPECT_EQ(message.items(0).playlist().name(), "New Playlist");
    EXPECT_EQ(message.items(0).playlist().items_size(), 0);
    // The getter of a missing field returns a default, so the has_ checks are what tells a value
    // that was written, even a 0, from one left out.
    EXPECT_TRUE(message.items(0).playlist().has_current_index());
    // With no items there is no current one, which the file expresses as -1.
    EXPECT_EQ(message.items(0).playlist().current_index(), -1);
    EXPECT_TRUE(message.has_active_index());
    EXPECT_TRUE(message.has_playing_index());
    EXPECT_EQ(message.playing_index(), 0);
}

TEST(PlaylistsFile, StoreStateZeroNeitherReadsNorWrites) {
    test::ManagerEnvironment env;
    // The file holds foreign bytes before the manager starts. A save at its end would replace
    // them, so finding them unchanged shows that nothing was written.
    env.dir.Write("playlists.bin", "not a playlists file");
    env.SetStoreState(0);
    env.MakeManager().reset();
    EXPECT_EQ(ReadFile(env.FilePath()), "not a playlists file");
}

// Field 15 as a varint, field 14 as bytes: numbers no schema level of this program declares.
const std::string kUnknown = std::string("\x78\x2a", 2) + std::string("\x72\x03new", 5);

// Puts the same undeclared bytes on each message level, from the manager data down to a meta and a
// tech entry, lets a manager load and save the file, and looks for them at the same level
// afterwards. An item is added in between, so the playlist is also changed and not merely copied.
TEST(PlaylistsFile, FieldsOfANewerProgramSurviveReadingAndWriting) {
    test::ManagerEnvironment env;
    playlist::PlaylistManagerData message;
    playlist::PlaylistManagerData::Item* entry = message.add_items();
    entry->set_id(4);
    playlist::Playlist* list = entry->mutable_playlist();
    list->set_name("Newer");
    list->set_current_index(0);
    playlist::PlaylistItem* item = list->add_items();
    item->set_kind(2);
    playlist::Meta* meta = item->add_meta();
    meta->set_code(0);
    meta->set_value("t");
    // The generated messages keep undeclared fields as a plain string of wire bytes, so appending
    // to it has the same effect as having parsed them.
    meta->mutable_unknown_fields()->append(kUnknown);
    // A second field, the duration, because other fields are made from it on reading; its
    // undeclared bytes must stay with it all the same.
    playlist::Meta* duration = item->add_meta();
    duration->set_code(1012);
    duration->set_value("2.5");
    duration->mutable_unknown_fields()->append(kUnknown);
    playlist::Tech* tech = item->add_tech();
    tech->set_key("k");
    tech->set_value("v");
    tech->mutable_unknown_fields()->append(kUnknown);
    item->mutable_unknown_fields()->append(kUnknown);
    list->mutable_unknown_fields()->append(kUnknown);
    entry->mutable_unknown_fields()->append(kUnknown);
    message.mutable_unknown_fields()->append(kUnknown);
    message.set_active_index(0);
    message.set_playing_index(0);
    WriteFile(env.FilePath(), message.SerializeAsString());

    {
        auto mgr = env.MakeManager();
        ASSERT_EQ(mgr->GetPlaylistCount(), 1);
        // Playlist id 0 names no playlist in the file; here the item lands in the only one there
        // is, behind the stored item.
        mgr->AddItem(std::make_shared<PlaylistItem>(), 0);
    }
    playlist::PlaylistManagerData saved;
    ASSERT_TRUE(saved.ParseFromString(ReadFile(env.FilePath())));
    EXPECT_EQ(saved.unknown_fields(), kUnknown);
    ASSERT_EQ(saved.items_size(), 1);
    EXPECT_EQ(saved.items(0).unknown_fields(), kUnknown);
    EXPECT_EQ(saved.items(0).playlist().unknown_fields(), kUnknown);
    ASSERT_EQ(saved.items(0).playlist().items_size(), 2);
    const playlist::PlaylistItem& kept = saved.items(0).playlist().items(0);
    EXPECT_EQ(kept.unknown_fields(), kUnknown);
    // Still two: the fields made from the duration while loading are not written.
    ASSERT_EQ(kept.meta_size(), 2);
    EXPECT_EQ(kept.meta(0).unknown_fields(), kUnknown);
    EXPECT_EQ(kept.meta(1).code(), 1012);
    EXPECT_EQ(kept.meta(1).unknown_fields(), kUnknown);
    ASSERT_EQ(kept.tech_size(), 2);  // the stored value, then the item's place in the list
    EXPECT_EQ(kept.tech(0).unknown_fields(), kUnknown);
    EXPECT_EQ(kept.tech(1).key(), "pl_index_in_playlist");
    // The item added by the test was never in the file, so it must not pick up the bytes of its
    // neighbour.
    EXPECT_EQ(saved.items(0).playlist().items(1).unknown_fields(), "");
}

// Makes one playlist for each id given, in that order, whatever their number. Ids and places are
// stored without a check, so a repeated id, id 0 or a place outside the list can be put into a
// message on purpose.
playlist::PlaylistManagerData ThreeEmptyPlaylists(std::vector<std::uint32_t> ids, int active,
                                                  int playing) {
    playlist::PlaylistManagerData message;
    for (std::uint32_t id : ids) {
        auto* entry = message.add_items();
        entry->set_id(id);
        entry->mutable_playlist()->set_name("list " + std::to_string(id));
    }
    message.set_active_index(active);
    message.set_playing_index(playing);
    return message;
}

// Keeps the order of the playlists, so a comparison covers both the ids and their places.
std::vector<PlaylistId> IdsOf(const PlaylistsFileData& data) {
    std::vector<PlaylistId> ids;
    for (const auto& entry : data.playlists) ids.push_back(entry.id);
    return ids;
}

// Reads a message whose derived fields contradict their source values, and expects the source to
// win.
TEST(PlaylistsFile, FieldsMadeFromAStoredValueAreMadeAfreshOnReading) {
    // Made fields a file should not hold, before and after the values they come from.
    playlist::PlaylistItem message;
    // 1014 stands before the path 1017 and 1009 after the duration 1012, so the result may not
    // depend on which comes first. 1026 has no source value in this message at all.
    for (const auto& [code, value] : std::vector<std::pair<int, std::string>>{
             {1014, "stale"}, {1017, "/a/b.mp4"}, {1012, "2"}, {1009, "99:99"}, {1026, "noon"}}) {
        playlist::Meta* meta = message.add_meta();
        meta->set_code(code);
        meta->set_value(value);
    }
    PlaylistItemPtr item = PlaylistItemFromProto(message);
    std::wstring text;
    // Made from the path "/a/b.mp4" without its folder and extension, replacing "stale".
    ASSERT_TRUE(item->GetMeta(MetaType::Filename, text));
    EXPECT_EQ(text, L"b");
    ASSERT_TRUE(item->GetMeta(MetaType::LengthHhmmss, text));
    EXPECT_EQ(text, L"00:02");
    // Without its value a made field is kept as read; it is never written back.
    ASSERT_TRUE(item->GetMeta(MetaType::WhenCreatedTime, text));
    EXPECT_EQ(text, L"noon");
    playlist::PlaylistItem written;
    PlaylistItemToProto(*item, written);
    // Of the five fields read only the duration and the path are written, now ordered by code
    // although the path came first in the message.
    ASSERT_EQ(written.meta_size(), 2);
    EXPECT_EQ(written.meta(0).code(), 1012);
    EXPECT_EQ(written.meta(1).code(), 1017);
}

TEST(PlaylistsFile, IdsAndIndexesFromTheFileAreCheckedBeforeUse) {
    // A filter that hands each item back unchanged, so it takes no part in the results.
    const LegacyItemFilter keepAll = [](const PlaylistItemPtr& item) { return item; };
    // The indexes are places counted from 0 and are signed, so a row can hold a negative one. When
    // the playlists are dropped, the expected active index is -1.
    struct Case {
        std::vector<std::uint32_t> ids;
        int active;
        int playing;
        std::vector<PlaylistId> expectedIds;  // empty: everything dropped
        int expectedActive;
    };
    // In {2, 2, 0} the first 2 keeps its id, the second takes 1, and the 0 takes 3 because 2 is in
    // use. In {150, 150, 7} the second 150 takes 1, while 7 stays.
    const Case cases[] = {
        {{1, 2, 3}, 1, 2, {1, 2, 3}, 1},
        {{2, 2, 0}, 0, 0, {2, 1, 3}, 0},        // a repeated id and id 0 get the lowest free ids
        {{150, 150, 7}, 0, 1, {150, 1, 7}, 0},  // ids above 99 stay, as long as they are unique
        {{1, 2, 3}, 3, 1, {1, 2, 3}, 1},  // an active index past the end follows the playing one
        {{1, 2, 3}, -4, 2, {1, 2, 3}, 2},
        {{1, 2, 3}, 0, 3, {}, -1},  // a bad playing index drops the file's playlists
        {{1, 2, 3}, 0, -1, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " playing " << c.playing);
        PlaylistsFileData data = ParsePlaylistsFile(
            ThreeEmptyPlaylists(c.ids, c.active, c.playing).SerializeAsString(), keepAll);
        // Order matters here: a repaired playlist keeps its place and only its id changes, which
        // is why the indexes remain valid.
        EXPECT_EQ(IdsOf(data), c.expectedIds);
        EXPECT_EQ(data.activeIndex, c.expectedActive);
    }
    // An empty file (as an interrupted write by another program may leave) is a message with
    // playing index 0 and no playlists: nothing is loaded.
    EXPECT_TRUE(ParsePlaylistsFile("", keepAll).playlists.empty());
}

// A damaged file whose playlists all repeat one id: the manager starts with each one given the
// next free id in a single pass, so that the start takes no longer at this size than the reading
// does (a search from 1 for every playlist would hold it for hours).
TEST(PlaylistsFile, ManyRepeatedIdsAreRepairedInOnePass) {
    constexpr std::uint32_t kCount = 100000;
    test::ManagerEnvironment env;
    playlist::PlaylistManagerData message;
    // Even places get id 0 and odd places id 3, so the first 3 is at place 1. Just that one entry
    // has an id that can stay.
    for (std::uint32_t i = 0; i < kCount; ++i) message.add_items()->set_id(i % 2 == 0 ? 0 : 3);
    message.set_playing_index(0);
    WriteFile(env.FilePath(), message.SerializeAsString());
    auto mgr = env.MakeManager();
    // Loading is not bound by the limit of 99 playlists that holds for creating them.
    ASSERT_EQ(mgr->GetPlaylistCount(), static_cast<std::int32_t>(kCount));
    // The first 3 is kept; every other playlist takes the lowest id that no playlist has,
    // skipping 3.
    std::vector<PlaylistId> expected;
    // Lists 1, 2, 4, 5 and so on, the ids left once 3 is taken.
    for (PlaylistId id = 1; expected.size() < kCount; ++id)
        if (id != 3) expected.push_back(id);
    // Puts the kept 3 at place 1, which gives 1, 3, 2, 4, 5. The list is then one too long, so its
    // last id goes.
    expected.insert(expected.begin() + 1, 3);
    expected.pop_back();
    std::vector<PlaylistId> ids;
    for (std::int32_t i = 0; i < mgr->GetPlaylistCount(); ++i) {
        PlaylistId id = 0;
        std::wstring name;
        ASSERT_TRUE(mgr->GetPlaylistAt(i, id, name));
        ids.push_back(id);
    }
    EXPECT_EQ(ids, expected);
}

TEST(PlaylistsFile, StoredCurrentIndexIsTakenAsItIs) {
    test::ManagerEnvironment env;
    playlist::PlaylistManagerData message = ThreeEmptyPlaylists({1}, 0, 0);
    auto* list = message.mutable_items(0)->mutable_playlist();
    for (int i = 0; i < 3; ++i) list->add_items()->set_kind(2);
    // A place beyond the three items. It is neither moved into range nor reset, so no item plays
    // until the first move.
    list->set_current_index(7);
    WriteFile(env.FilePath(), message.SerializeAsString());
    auto mgr = env.MakeManager();
    EXPECT_EQ(mgr->GetItemCount(), 3);
    EXPECT_EQ(mgr->GetPlayingItem(nullptr), nullptr);
    // The next entry wraps into the list: (7 + 1) mod 3.
    EXPECT_TRUE(mgr->MoveToNextItem());
    PlaylistItemId expected = 0;
    mgr->GetItemAt(2, &expected);
    PlaylistItemId playing = 0;
    mgr->GetPlayingItem(&playing);
    EXPECT_EQ(playing, expected);
}

// A write that fails half-way (here: the file-size limit, as a full disk would) keeps the old file.
TEST(PlaylistsFile, FailedWriteKeepsThePreviousFile) {
    test::TempDir dir;
    const std::wstring path = dir.Wide("playlists.bin");
    const std::string old(100, 'o');
    WriteFile(path, old);

    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Copied so that the hard limit stays as it is; only the soft limit is lowered, and that one
    // can be raised again without privileges.
    rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit applies to the whole process,
    // including what the test framework may write, until it is restored.
    const bool written = WriteWholeFile(std::string(5000, 'n'), path);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), old);
    // Each regular file adds 1. The count must be exactly the old file.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    // The folder does not exist; the write reports failure instead of creating it.
    EXPECT_FALSE(WriteWholeFile("x", dir.Wide("missing/playlists.bin")));
}

// A save killed midway leaves its temporary file; the next load removes it, but not one that a
// save of another running instance still writes (it holds its lock), nor other names.
TEST(PlaylistsFile, LoadingRemovesTemporaryFilesThatKilledSavesLeft) {
    test::TempDir dir;
    const std::wstring path = dir.Wide("playlists.bin");
    WriteFile(path, SerializePlaylistsFile(PlaylistsFileData()));
    // A name counts as a leftover when the file's own name is followed by a dot and six letters or
    // digits.
    const std::filesystem::path stale = dir.Write("playlists.bin.a1B2c3", "half");
    const std::filesystem::path busy = dir.Write("playlists.bin.Zz9Yy8", "being written");
    // Each of these misses that pattern in one respect: five characters, seven characters, a dash
    // among them, or another file's name in front.
    const std::filesystem::path others[] = {dir.Write("playlists.bin.a1B2c", "short"),
                                            dir.Write("playlists.bin.a1B2c3d", "long"),
                                            dir.Write("playlists.bin.a1-2c3", "not a letter"),
                                            dir.Write("other.bin.a1B2c3", "another file's")};
    // The name fits the pattern, but it is a folder and has to stay.
    std::filesystem::create_directory(dir.path() / "playlists.bin.Folder");
    // Plays the part of the other instance. flock locks belong to the open file description, so a
    // lock taken here also conflicts with a separate open in the same process.
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // No filter is passed; the file holds no playlists, so there is no item to filter.
    LoadPlaylistsFile(path, nullptr);
    ::close(held);

    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(busy));
    for (const auto& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "playlists.bin.Folder"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "playlists.bin"));
}

TEST(PlaylistsFile, ReadWholeFileRespectsItsLimit) {
    test::TempDir dir;
    dir.Write("f", "12345");
    std::string bytes = "untouched";
    // The limit is inclusive: five bytes are refused with a limit of 4 and read with a limit of 5.
    // A refused read leaves the caller's string as it was.
    EXPECT_FALSE(ReadWholeFile(bytes, dir.Wide("f"), 4));
    EXPECT_EQ(bytes, "untouched");
    EXPECT_TRUE(ReadWholeFile(bytes, dir.Wide("f"), 5));
    EXPECT_EQ(bytes, "12345");
    EXPECT_FALSE(ReadWholeFile(bytes, dir.Wide("absent"), 5));
    EXPECT_FALSE(ReadWholeFile(bytes, dir.Wide(), 5));
}

// Damaged files of either format never crash the manager nor throw out of it: it starts with what
// it could read, at least one playlist.
TEST(PlaylistsFile, DamagedFilesNeverBreakTheManager) {
    test::ManagerEnvironment env;
    // Holds one well-formed file of each format, the protobuf one first and the older archive
    // second; the damaged inputs are cut from them.
    std::vector<std::string> valid;
    {
        PlaylistsFileData data;
        data.playlists.push_back({1, std::make_shared<Playlist>(), {}});
        data.playlists[0].playlist->AddItem(MakeFileItem(L"/a.mp4", 12.5));
        data.playlists[0].playlist->AddItem(MakeFileItem(L"/b.mp4", 1));
        data.activeIndex = data.playingIndex = 0;
        valid.push_back(SerializePlaylistsFile(data));
    }
    test::LegacyArchive archive;
    test::LegacyItem item;
    item.meta = {{1017, std::string("/x.mp4")}, {1012, 2.0}};
    item.tech = {{"program_key", "RS"}};
    archive.playlists = {{1, u"Old", {item, item}, 0}};
    valid.push_back(archive.Build());

    // Writes the bytes as the playlists file and starts a manager on them. Adding an item and
    // moving on afterwards checks that the manager is usable, not merely constructed.
    auto survive = [&](const std::string& bytes) {
        env.dir.Write("playlists.bin", bytes);
        // Needed in each call, as the previous one left storing switched off.
        env.SetStoreState(1);
        std::unique_ptr<ZoPlaylistMgr> mgr;
        EXPECT_NO_THROW(mgr = env.MakeManager());
        EXPECT_GE(mgr->GetPlaylistCount(), 1);
        EXPECT_NE(mgr->GetActivePlaylistId(), 0u);
        mgr->AddItem(std::make_shared<PlaylistItem>(), 0);
        mgr->MoveToNextItem();
        // Set while the manager still exists, so that storing is off when it is destroyed at the
        // end of the call.
        env.SetStoreState(0);
    };
    // Tries each length from the empty file up to one byte short of the whole.
    for (const std::string& bytes : valid)
        for (size_t length = 0; length < bytes.size(); ++length) survive(bytes.substr(0, length));

    // A fixed seed gives the same bytes in each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        // Between 0 and 399 bytes.
        std::string bytes(random() % 400, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        // Half of the rounds keep a valid start so that the damage lies deeper in the file.
        if (round % 2) {
            const std::string& base = valid[round % valid.size()];
            bytes = base.substr(0, random() % base.size()) + bytes;
        }
        survive(bytes);
    }
}

}  // namespace

namespace {

// With the program's own settings the file lives in the maker's and product's folder under the
// local data folder ($XDG_DATA_HOME in the tests).
TEST(PlaylistsFile, ManagerKeepsItsFileInTheLocalDataFolder) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (!dataHome) GTEST_SKIP() << "XDG_DATA_HOME is not set; the test would touch the real home";
    const std::filesystem::path file = std::filesystem::path(dataHome) / "Quorrin" / "Reelsmith" /
                                       "playlists.bin";
    // Removes what an earlier run left. The manager then starts fresh with playlist 1, which the
    // rename below needs, and a file found later must come from this run.
    std::filesystem::remove(file);
    auto registry = std::make_unique<ZoProgramMgr>();
    registry->RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    registry->RegisterFactory("ZoProgramSettings",
                              ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(), "");
    registry->RegisterFactoryList(
        "ZoPlaylistMgr", ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(), {"ZoProgramSettings"});
    // The new name tells the saved playlist from the default "New Playlist", so the file must hold
    // this manager's state.
    ComponentAccessor<IZoPlaylistMgr>(registry.get()).Get()->RenamePlaylist(1, L"Kept");
    // The registry releases the manager at shut-down, which writes the file.
    registry.reset();
    ASSERT_TRUE(std::filesystem::exists(file));
    playlist::PlaylistManagerData message;
    ASSERT_TRUE(message.ParseFromString(ReadFile(WideFromPath(file))));
    EXPECT_EQ(message.items(0).playlist().name(), "Kept");
}

}  // namespace
