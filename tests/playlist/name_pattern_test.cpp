/*
 * Checks how patterns with tags in angle brackets and optional sections in square brackets turn
 * into text, and how that text becomes an output file name. The tag catalogue behind
 * IZoPlaylistItemMeta expands and describes patterns and maps tags to codes. EncodingOutFiles
 * holds the current pattern and needs the catalogue to make a name from it. Both find their
 * services in the registry, so a test that replaces the language does so before it asks for the
 * catalogue.
 */
#include "playlist/zo_playlist_item_meta.h"

#include "app/i_zo_multi_language.h"
#include "playlist/encoding_out_files.h"
#include "playlist/playlist_item_factory.h"
#include "tests/playlist/encoding_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using test::MakeItem;

PlaylistItemPtr Song() {
    return MakeItem({{MetaType::Title, L"Song"},
                     {MetaType::TrackNumber, L"3"},
                     {MetaType::TrackArtist, L"Band"},
                     {MetaType::Album, L"LP"},
                     {MetaType::Date, L"2001"},
                     {MetaType::Filename, L"clip"},
                     {MetaType::FilenameExt, L"clip.mp4"},
                     {MetaType::LengthHhmmss, L"2:03"},
                     {MetaType::LengthHhmmssxxx, L"1:02:03.456"}});
}

struct ExpandCase {
    const wchar_t* pattern;
    PlaylistItemPtr item;
    const wchar_t* expected;
};

TEST(ItemMeta, ExpandsPatterns) {
    test::EncodingEnvironment env;
    auto bare = MakeItem({{MetaType::Filename, L"clip"}, {MetaType::FilenameExt, L"clip.mp4"}});
    auto nameOnly = MakeItem({{MetaType::Filename, L"clip"}});
    auto dateOnly = MakeItem({{MetaType::Date, L"2001"}});
    // The title holds a part that looks like a tag and is removed as an unknown one, leaving xz.
    // The length text is not a time, so it counts as missing and its section goes.
    auto odd = MakeItem({{MetaType::Title, L"x<y>z"},
                         {MetaType::Album, L"a[b]"},
                         {MetaType::LengthHhmmssxxx, L"about a minute"}});
    // A section stays only when a tag of its own has a value: plain abc in brackets vanishes, and
    // a date in an inner section cannot save an outer one without an artist. A missing title falls
    // back to the file name with extension, then to the one without. Tags match by exact case, and
    // unknown ones leave nothing.
    const ExpandCase cases[] = {
        {L"[<Track Number>. ]<Title>", Song(), L"3. Song"},
        {L"[<Track Number>. ]<Title>", bare, L"clip.mp4"},
        {L"<Title>", nameOnly, L"clip"},
        {L"[abc]", Song(), L""},
        {L"x[<Date> - ]y", bare, L"xy"},
        {L"x[<Date> - ]y", Song(), L"x2001 - y"},
        {L"[<Artist>[ (<Date>)]]", dateOnly, L""},
        {L"[<Artist>[ (<Date>)]]", Song(), L"Band (2001)"},
        {L"<title><Foo><>", Song(), L""},
        {L"a <<Title>", Song(), L"a "},
        {L"<Length hhmmssxxx>|<Length hhmmss>", Song(), L"1h02m03s456ms|2m03s"},
        {L"[<Length hhmmssxxx>]-", odd, L"-"},
        {L"[<Title>]", odd, L"xz"},
        // A value that brings brackets in is expanded as a section by a later pass.
        {L"[<Album>]", odd, L"a"},
        {L"<Artist> / <Album Artist>", Song(), L"Band / Band"},
        {L"", Song(), L""},
    };
    auto meta = env.Get<IZoPlaylistItemMeta>();
    for (const auto& c : cases) {
        std::wstring out = L"untouched";
        EXPECT_TRUE(meta->ExpandPattern(c.pattern, c.item, out));
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
}

TEST(ItemMeta, StopsAfterNinetyNineOptionalSections) {
    test::EncodingEnvironment env;
    std::wstring pattern;
    std::wstring expected;
    for (int i = 0; i < 100; ++i) pattern += L"[<Date>]";
    // The limit leaves the hundredth section with its brackets, but its tag is still filled in,
    // hence [2001] at the end.
    for (int i = 0; i < 99; ++i) expected += L"2001";
    std::wstring out;
    env.Get<IZoPlaylistItemMeta>()->ExpandPattern(pattern, Song(), out);
    EXPECT_EQ(out, expected + L"[2001]");
}

TEST(ItemMeta, DescribesPatternsAndLooksUpTags) {
    test::EncodingEnvironment env;
    auto meta = env.Get<IZoPlaylistItemMeta>();
    std::wstring out;
    EXPECT_TRUE(meta->DescribePattern(L"[<Track Number>. ]<Title>", out));
    EXPECT_EQ(out, L"Track Number. Title");
    // Describing does not look at values: the brackets go, the x stays and the unknown tag leaves
    // nothing. ExpandPattern would drop a section like this one.
    EXPECT_TRUE(meta->DescribePattern(L"<Foo> [x]", out));
    EXPECT_EQ(out, L" x");

    int code = -1;
    EXPECT_TRUE(meta->FindTagCode(L"<Length Seconds Float>", code));
    EXPECT_EQ(code, 1012);
    code = -1;
    EXPECT_FALSE(meta->FindTagCode(L"<title>", code));
    EXPECT_EQ(code, -1);
    std::wstring description = L"kept";
    std::wstring tag;
    EXPECT_TRUE(meta->GetTagInfo(1015, description, &tag));
    EXPECT_EQ(description, L"Filename with Extension");
    EXPECT_EQ(tag, L"<Filename Ext>");
    description = L"kept";
    // These codes have no tag. The call fails and leaves the description as the caller set it.
    for (int untagged : {5, 13, 1016, 1017, 1023}) {
        EXPECT_FALSE(meta->GetTagInfo(untagged, description, nullptr));
        EXPECT_EQ(description, L"kept");
    }
}

// Gives "<language>:<id>" for every text and announces a reload when told.
class SwitchableLanguage final : public ZoMultiLanguageEmpty {
public:
    LanguageInfo current{L"Deutsch", L"de", L"", L""};
    LanguageReloadedSignal reloaded;

    const LanguageInfo& GetCurrentLanguage() override { return current; }
    const std::vector<LanguageInfo>& GetLanguages() override { return empty_.GetLanguages(); }
    boost::signals2::connection ConnectLanguageReloaded(
        const LanguageReloadedSignal::slot_type& slot) override {
        return reloaded.connect(slot);
    }
    std::wstring& FormatStringArgs(std::wstring& out, UINT id, const wchar_t*,
                                   const std::vector<LanguageFormatArg>&) override {
        // Format and arguments are ignored: the text shows only which language was current and
        // which id was asked for, such as de:11501.
        out = current.code + L":" + std::to_wstring(id);
        return out;
    }
    const LanguageInfo& GetSavedLanguage() override { return empty_.GetSavedLanguage(); }
    std::wstring& FormatSize(std::wstring& out, std::int64_t) override { return out; }
    std::wstring& FormatByteCount(std::wstring& out, std::int64_t) override { return out; }
    std::wstring& FormatSpeed(std::wstring& out, std::int64_t) override { return out; }

private:
    ZoMultiLanguageEmpty empty_;
};

TEST(ItemMeta, TakesDescriptionsFromTheCurrentLanguage) {
    test::EncodingEnvironment env;
    auto language = std::make_shared<SwitchableLanguage>();
    env.registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
    // Sets the text id that the catalogue uses for code 1, hence de:999 below.
    env.registry.GetInitParam("ZoPlaylistItemMeta")->SetInt("ArtistId", 999);
    auto meta = env.Get<IZoPlaylistItemMeta>();
    // The main window rebuilds its columns on the same signal, connected before the catalogue's.
    std::wstring heardFirst;
    // This listener asks for a text while the signal is still running. It must already get
    // fr:11501, not a German text kept from before.
    auto first = language->reloaded.connect([&] { meta->GetTagInfo(0, heardFirst, nullptr); });
    std::wstring description;
    std::wstring tag;
    // Asks in German first, so that there are earlier texts that could go stale at the switch.
    ASSERT_TRUE(meta->GetTagInfo(0, description, &tag));
    EXPECT_EQ(description, L"de:11501");
    ASSERT_TRUE(meta->GetTagInfo(1, description, nullptr));
    EXPECT_EQ(description, L"de:999");
    language->current = {L"Français", L"fr", L"", L""};
    language->reloaded();
    EXPECT_EQ(heardFirst, L"fr:11501");
    ASSERT_TRUE(meta->GetTagInfo(0, description, &tag));
    EXPECT_EQ(description, L"fr:11501");
    // The tag itself is not translated, so a pattern keeps its meaning in another language.
    EXPECT_EQ(tag, L"<Title>");
    std::wstring described;
    meta->DescribePattern(L"[<Date>] <Title>", described);
    EXPECT_EQ(described, L"fr:11512 fr:11501");
}

struct NameCase {
    const wchar_t* pattern;
    PlaylistItemPtr item;
    const wchar_t* expected;
};

TEST(OutputNames, MakesNamesBelowTheDestination) {
    test::EncodingEnvironment env;
    auto outFiles = env.Get<IZoEncodingOutFiles>();
    auto bare = MakeItem({{MetaType::Filename, L"clip"}, {MetaType::FilenameExt, L"clip.mp4"}});
    // A backslash in the pattern starts a new folder and empty parts disappear, so repeated,
    // leading and trailing ones leave no trace. With no artist, date or album, the three-part
    // pattern shrinks to clip.mp4. Slashes, colons, the other characters of the a/b:c case, tabs
    // and newlines are removed from values. A part that is only one or two dots goes as well,
    // which turns /abs and .. into abs.
    const NameCase cases[] = {
        {L"<Filename>", bare, L"clip"},
        {L"<Artist>\\[<Date> - ]<Album>\\[<Track Number>. ]<Title>", Song(),
         L"Band/2001 - LP/3. Song"},
        {L"<Artist>\\[<Date> - ]<Album>\\[<Track Number>. ]<Title>", bare, L"clip.mp4"},
        {L"[<Track Number>. ][<Artist> - ]<Title>", Song(), L"3. Band - Song"},
        {L"\\\\<Artist>\\\\\\<Album>\\", Song(), L"Band/LP"},
        {L"<Title>", MakeItem({{MetaType::Title, L"a/b:c*?\"|<>"}}), L"abc"},
        {L"<Title>", MakeItem({{MetaType::Title, L"tab\there\nnew"}}), L"tabherenew"},
        {L"<Length hhmmssxxx>", Song(), L"1h02m03s456ms"},
        // Only the pattern's backslashes make folders: one from the source's file name or a tag
        // value is a plain character of a Linux file name, so it never leads out of the
        // destination folder, nor into a folder the user did not ask for.
        {L"<Filename>", MakeFilePlaylistItem(L"/videos/back\\slash.mp4", 1, kPlaylistItemFile),
         L"back\\slash"},
        {L"<Title>", MakeFilePlaylistItem(L"/videos/\\lead and end\\.mp4", 1, kPlaylistItemFile),
         L"\\lead and end\\.mp4"},
        {L"<Artist>\\<Title>",
         MakeItem({{MetaType::TrackArtist, L"AC\\DC"}, {MetaType::Title, L"T"}}), L"AC\\DC/T"},
        {L"<Artist>\\<Title>",
         MakeItem({{MetaType::TrackArtist, L"..\\..\\etc"}, {MetaType::Title, L"x"}}),
         L"..\\..\\etc/x"},
        {L"[<Album>\\]<Title>", MakeItem({{MetaType::Album, L"\\\\"}, {MetaType::Title, L"x"}}),
         L"\\\\/x"},
        {L"<Artist>\\<Title>",
         MakeItem({{MetaType::TrackArtist, L"/abs"}, {MetaType::Title, L".."}}), L"abs"},
        {L"<Artist>\\<Title>", MakeItem({{MetaType::TrackArtist, L"."}, {MetaType::Title, L"x"}}),
         L"x"},
        {L"[<Date>]", bare, L""},
    };
    for (const auto& c : cases) {
        outFiles->SetPattern(c.pattern);
        std::wstring name = L"untouched";
        // An empty name is not a failure: the last case returns true with empty text, so the
        // return value alone does not show that there is a name.
        EXPECT_TRUE(outFiles->MakeOutputName(c.item, name));
        EXPECT_EQ(name, c.expected) << c.pattern;
    }
}

TEST(OutputNames, FailsWithoutTheTagCatalogue) {
    ZoProgramMgr emptyRegistry;
    // Nothing is registered here, so the catalogue cannot be found; the call fails and leaves name
    // as it was.
    EncodingOutFiles outFiles(&emptyRegistry);
    std::wstring name = L"untouched";
    EXPECT_FALSE(outFiles.MakeOutputName(Song(), name));
    EXPECT_EQ(name, L"untouched");
}

TEST(OutputNames, KeepsThePatternAcrossRunsAndAnnouncesOnlyChanges) {
    test::EncodingEnvironment env;
    {
        EncodingOutFiles outFiles(&env.registry);
        EXPECT_EQ(outFiles.GetPattern(), L"<Filename>");
        std::vector<std::wstring> announced;
        outFiles.ConnectPatternChanged([&](const std::wstring& p) { announced.push_back(p); });
        // Setting the default again announces nothing, nor does setting the new pattern a second
        // time: three calls, one announcement.
        outFiles.SetPattern(L"<Filename>");
        outFiles.SetPattern(L"[<Track Number>. ]<Title>");
        outFiles.SetPattern(L"[<Track Number>. ]<Title>");
        EXPECT_EQ(announced, std::vector<std::wstring>{L"[<Track Number>. ]<Title>"});
    }
    // The first object is gone by now, so the pattern has to come from what was stored through the
    // registry.
    EncodingOutFiles again(&env.registry);
    EXPECT_EQ(again.GetPattern(), L"[<Track Number>. ]<Title>");
}

TEST(OutputNames, GroupsTheTagsAndListsThePresetPatterns) {
    test::EncodingEnvironment env;
    auto outFiles = env.Get<IZoEncodingOutFiles>();
    // The map starts with a stray key 9 and the list further down with "old", so that adding to
    // them instead of replacing them would change the count.
    std::map<int, TagGroup> groups{{9, {}}};
    outFiles->GetTagGroups(groups);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].title, L"");
    // Code 5 is left out here, and 1016, 1017 and 1023 in the last group; GetTagInfo has no tag
    // for them either.
    EXPECT_EQ(groups[0].codes, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(groups[2].title, L"Technical, Source Codec Info");
    EXPECT_EQ(groups[3].codes, (std::vector<int>{1014, 1015, 1018, 1019, 1020, 1024, 1025, 1026}));
    std::vector<std::wstring> patterns{L"old"};
    outFiles->GetPresetPatterns(patterns);
    ASSERT_EQ(patterns.size(), 5u);
    EXPECT_EQ(patterns.back(), L"[<Track Number>. ]<Title>");
}

}  // namespace
