/*
 * Checks how an item holds its data and how the factory functions fill it. An item has two stores:
 * tech, an ordered list of string pairs, and meta, wide texts under MetaType codes, where an empty
 * text still counts as present. The factories take a path or a ProviderTrack and leave out the
 * fields for which there is no value. Display names and the program key filter then read these
 * same stores.
 */
#include "playlist/playlist_item.h"

#include "app/component_accessor.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "playlist/playlist_item_factory.h"
#include "playlist/provider_track.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps absent apart from empty: a field that is present but empty comes back as an empty text.
std::wstring Field(const PlaylistItem& item, MetaType code) {
    std::wstring text;
    return item.GetMeta(code, text) ? text : L"<absent>";
}

TEST(PlaylistItemTech, SetReplacesInPlaceAndIgnoresAnEmptyKey) {
    PlaylistItem item;
    item.SetTech("a", "1");
    item.SetTech("b", "2");
    item.SetTech("", "x");
    item.SetTech("a", "3");
    // Setting "a" again changes its value where it stands, so it stays ahead of "b", and the empty
    // key has added nothing.
    EXPECT_EQ(item.tech, (PlaylistItemTech{{"a", "3"}, {"b", "2"}}));
    item.SetTechInt("v_width", 1920);
    item.SetTechInt("neg", -5);
    EXPECT_EQ(item.GetTech("v_width", ""), "1920");
    EXPECT_EQ(item.GetTech("neg", ""), "-5");
    EXPECT_EQ(item.GetTech("missing", "def"), "def");
    item.RemoveTech("a");
    item.RemoveTech("missing");
    EXPECT_FALSE(item.HasTech("a"));
    EXPECT_TRUE(item.HasTech("b"));
    // Four keys were set and one removed, which leaves "b", "v_width" and "neg"; removing a
    // missing key changes nothing.
    EXPECT_EQ(item.tech.size(), 3u);
}

TEST(PlaylistItemMeta, PresentButEmptyDiffersFromAbsent) {
    PlaylistItem item;
    item.meta.Set(MetaType::Title, L"");
    // The old text must be overwritten by the empty one, so a caller can't mistake it for the
    // field's value.
    std::wstring text = L"old";
    EXPECT_TRUE(item.GetMeta(MetaType::Title, text));
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(item.GetMeta(MetaType::Album, text));
    // Unlike Set, this call writes nothing for an empty text, so the album stays absent instead of
    // becoming present and empty.
    item.SetMetaIfNotEmpty(MetaType::Album, L"");
    EXPECT_FALSE(item.GetMeta(MetaType::Album, text));
}

TEST(PlaylistItemMeta, FirstMetaFallsBackOnRelatedFields) {
    PlaylistItem composerOnly;
    composerOnly.meta.Set(MetaType::Composer, L"Bach");
    std::wstring text;
    EXPECT_TRUE(composerOnly.GetFirstMeta(MetaType::Artist, text));
    EXPECT_EQ(text, L"Bach");
    // The fallback happens only while reading: the composer answered for the artist, but nothing
    // was copied into the artist field.
    EXPECT_FALSE(composerOnly.GetMeta(MetaType::Artist, text));

    PlaylistItem both;
    both.meta.Set(MetaType::TrackArtist, L"Track");
    both.meta.Set(MetaType::AlbumArtist, L"Album");
    // With both fields present, Artist takes the track's artist before the album's, while asking
    // for AlbumArtist gives the album's own.
    EXPECT_TRUE(both.GetFirstMeta(MetaType::Artist, text));
    EXPECT_EQ(text, L"Track");
    EXPECT_TRUE(both.GetFirstMeta(MetaType::AlbumArtist, text));
    EXPECT_EQ(text, L"Album");

    PlaylistItem named;
    named.meta.Set(MetaType::Filename, L"clip");
    EXPECT_TRUE(named.GetFirstMeta(MetaType::Title, text));
    EXPECT_EQ(text, L"clip");
}

TEST(GetItemDisplayName, TitleThenFileNameThenUnknown) {
    EXPECT_EQ(GetItemDisplayName(nullptr), L"");
    auto item = std::make_shared<PlaylistItem>();
    EXPECT_EQ(GetItemDisplayName(item), L"unknown");
    item->meta.Set(MetaType::Filename, L"clip");
    EXPECT_EQ(GetItemDisplayName(item), L"clip");
    item->meta.Set(MetaType::FilenameExt, L"clip.mp4");
    EXPECT_EQ(GetItemDisplayName(item), L"clip.mp4");
    // An empty title is present, so it wins over both file names and the display name becomes
    // empty. Without a title the name with its extension comes before the bare one, then
    // "unknown".
    item->meta.Set(MetaType::Title, L"");
    EXPECT_EQ(GetItemDisplayName(item), L"");
}

TEST(MakeFilePlaylistItem, MissingFileHasPathAndDurationFieldsOnly) {
    // No file exists here, so size and creation time can't be read and their fields stay absent;
    // the name and length come from the arguments alone.
    PlaylistItemPtr item = MakeFilePlaylistItem(L"/nonexistent/dir/clip.mp4", 1.5,
                                                kPlaylistItemFile);
    EXPECT_EQ(item->kind, kPlaylistItemFile);
    EXPECT_EQ(Field(*item, MetaType::FilenameExt), L"clip.mp4");
    EXPECT_EQ(Field(*item, MetaType::LengthSecondsFloat), L"1.5");
    EXPECT_FALSE(item->meta.Has(MetaType::FileSizeBytes));
    EXPECT_FALSE(item->meta.Has(MetaType::CreationTimeRaw));

    // A negative duration means that none is known: the length field is left out, not written as
    // -1.
    PlaylistItemPtr noDuration = MakeFilePlaylistItem(L"/nonexistent/dvd", -1, kPlaylistItemDvd);
    EXPECT_EQ(noDuration->kind, kPlaylistItemDvd);
    EXPECT_FALSE(noDuration->meta.Has(MetaType::LengthSecondsFloat));
    EXPECT_TRUE(noDuration->tech.empty());
}

TEST(MakeFilePlaylistItem, ReadsSizeAndTimeOfTheFileBehindACuePrefix) {
    test::TempDir dir;
    dir.Write("album.flac", std::string(1536, 'x'));
    // Unescaped, the prefix reads \\.\CUE?07: and the real path follows the colon. ItemPath keeps
    // the whole text, FilePath only the part after it, and the track number keeps its leading
    // zero.
    const std::wstring cue = L"\\\\.\\CUE?07:" + dir.Wide("album.flac");
    PlaylistItemPtr item = MakeFilePlaylistItem(cue, -1, kPlaylistItemFile);
    EXPECT_EQ(Field(*item, MetaType::ItemPath), cue);
    EXPECT_EQ(Field(*item, MetaType::FilePath), dir.Wide("album.flac"));
    EXPECT_EQ(Field(*item, MetaType::Subsong), L"07");
    EXPECT_EQ(Field(*item, MetaType::FileSizeBytes), L"1536");
    // 1536 bytes are 1.5 * 1024, so the size is counted in units of 1024 and shown with two
    // decimals.
    EXPECT_EQ(Field(*item, MetaType::FileSizeNatural), L"1.50 KB");
    EXPECT_TRUE(item->meta.Has(MetaType::CreationTimeRaw));
}

// A track with fixed answers, some of which mean "no value": the null codec name, the bitrate of
// -1 and the tags missing from the map. Tests fill the tags by index.
class FakeTrack final : public ProviderTrack {
public:
    std::map<int, std::wstring> tags;
    // Returns 0 when the tag exists and 1 when it doesn't, in which case the text is left
    // untouched.
    int GetTag(int index, std::wstring& text) override {
        auto it = tags.find(index);
        if (it == tags.end()) return 1;
        text = it->second;
        return 0;
    }
    std::wstring GetTagTypeText() override { return L"ID3v2"; }
    double GetDurationSeconds() override { return 65.25; }
    std::wstring GetPath(int) override { return L"/nonexistent/song.mp3"; }
    std::uint16_t GetChannels() override { return 2; }
    std::uint16_t GetBitsPerSample() override { return 0; }
    std::int32_t GetSampleRate() override { return 44100; }
    int GetEncodingType() override { return 2; }
    const wchar_t* GetCodecName() override { return nullptr; }
    float GetBitrateKbps() override { return -1; }
    // Agrees with the other answers: 65.25 seconds * 44100 samples = 2877525.
    std::int64_t GetSampleCount() override { return 2877525; }
};

TEST(MakeProviderPlaylistItem, MapsTagsAndTrackFacts) {
    FakeTrack track;
    // Index 1 is found but empty, and the item must then have no album at all.
    track.tags = {{0, L"Song"}, {2, L"Singer"}, {6, L"extra"}, {8, L"me"}, {1, L""}};
    PlaylistItemPtr item = MakeProviderPlaylistItem(track);
    EXPECT_EQ(Field(*item, MetaType::Title), L"Song");
    EXPECT_EQ(Field(*item, MetaType::TrackArtist), L"Singer");
    EXPECT_EQ(Field(*item, MetaType::ProviderTag6), L"extra");
    EXPECT_EQ(Field(*item, MetaType::EncodedBy), L"me");
    EXPECT_FALSE(item->meta.Has(MetaType::Album));
    EXPECT_EQ(Field(*item, MetaType::Channels), L"2");
    // Zero is a value and is written, whereas the negative bitrate and the null codec name leave
    // their fields out.
    EXPECT_EQ(Field(*item, MetaType::BitsPerSample), L"0");
    EXPECT_EQ(Field(*item, MetaType::SampleRate), L"44100");
    EXPECT_EQ(Field(*item, MetaType::Encoding), L"lossy");
    EXPECT_FALSE(item->meta.Has(MetaType::Codec));
    EXPECT_EQ(Field(*item, MetaType::TagType), L"ID3v2");
    EXPECT_FALSE(item->meta.Has(MetaType::BitrateFloat));
    EXPECT_EQ(Field(*item, MetaType::LengthSamples), L"2877525");
    EXPECT_EQ(Field(*item, MetaType::LengthHhmmssxxx), L"01:05.250");
}

TEST(FilterItemByProgramKey, KeepsOnlyItemsWithThisProgramsExactKey) {
    ZoProgramMgr registry;
    // The filter gets this program's key through the registry, so the program info has to be
    // registered before the first call.
    registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    auto own = std::make_shared<PlaylistItem>();
    own->SetTech("program_key", "RS");
    auto otherCase = std::make_shared<PlaylistItem>();
    otherCase->SetTech("program_key", "rs");
    auto none = std::make_shared<PlaylistItem>();
    EXPECT_EQ(FilterItemByProgramKey(own, &registry), own);
    // The comparison minds upper and lower case, and an item without a key isn't taken for one of
    // ours.
    EXPECT_EQ(FilterItemByProgramKey(otherCase, &registry), nullptr);
    EXPECT_EQ(FilterItemByProgramKey(none, &registry), nullptr);
}

}  // namespace
