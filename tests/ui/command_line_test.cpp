/*
 * Checks a start from the command line in two stages: ParseCommandLine turns the arguments into a
 * request, then PrepareCommandLineStart and ApplyCommandLineStart carry it out on the registry's
 * components. Preparing sets init parameters, and applying opens the files and chooses the preset.
 * The start tests run once with a preset name alone and once with files, since it is the files
 * that make these steps act. Test doubles record the opened lists and the chosen preset.
 */
#include "ui/command_line_request.h"
#include "ui/command_line_start.h"

#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::wstring>;
using Paths = std::vector<std::wstring>;

TEST(CommandLineTest, ParsesFilesPresetNameAndSwitches) {
    struct Case {
        Args args;
        Paths paths;
        std::wstring outFormat;
        // The defaults let a row leave out the switches it expects to be off; the order matters,
        // as a lone trailing true means nativeSkin.
        bool nativeSkin = false;
        bool noLangs = false;
    };
    // The first argument of each row is the program's own path, which is never taken as a file or
    // a switch.
    const Case cases[] = {
        {{L"reelsmith"}, {}, L""},
        {{L"reelsmith", L"--out-format", L"mp4", L"--convert-files", L"a.mkv", L"b.avi"},
         {L"a.mkv", L"b.avi"},
         L"mp4"},
        {{L"reelsmith", L"--convert-files", L"/v/ä ö.mkv", L"--out-format=WebM"},
         {L"/v/ä ö.mkv"},
         L"WebM"},
        {{L"reelsmith", L"--native-skin", L"--convert-files", L"a.mkv"}, {L"a.mkv"}, L"", true},
        // The option parser does not know "--no-langs": it drops the files and the preset, and
        // the switch still counts.
        {{L"reelsmith", L"--no-langs", L"--convert-files", L"a.mkv"}, {}, L"", false, true},
        {{L"reelsmith", L"--native-skin", L"--convert-files", L"a.mkv", L"--no-langs"},
         {},
         L"",
         true,
         true},
        // Their letters inside a path or a value are not the switches.
        {{L"/opt/--native-skin--no-langs/reelsmith", L"--convert-files", L"/v/x--no-langs.mkv",
          L"/v/--native-skin/y.mkv"},
         {L"/v/x--no-langs.mkv", L"/v/--native-skin/y.mkv"},
         L""},
        {{L"reelsmith", L"--out-format", L"--native-skin--no-langs"},
         {},
         L"--native-skin--no-langs"},
        // A switch counts even when the rest of the line fails.
        {{L"reelsmith", L"--native-skin", L"--convert-files"}, {}, L"", true},
        // A bare path opens nothing.
        {{L"reelsmith", L"a.mkv"}, {}, L""},
        {{L"reelsmith", L"x.mkv", L"--convert-files", L"a.mkv"}, {L"a.mkv"}, L""},
        // Errors drop the whole request.
        {{L"reelsmith", L"--bogus", L"--convert-files", L"a.mkv"}, {}, L""},
        {{L"reelsmith", L"--convert-files", L"a.mkv", L"--out-format"}, {}, L""},
        {{L"reelsmith", L"--convert-files"}, {}, L""},
    };
    for (const Case& c : cases) {
        // The rows share the same expectations, so the trace is what tells which arguments failed.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLineRequest request = ParseCommandLine(c.args);
        EXPECT_EQ(request.paths, c.paths);
        EXPECT_EQ(request.outFormat, c.outFormat);
        EXPECT_EQ(request.nativeSkin, c.nativeSkin);
        EXPECT_EQ(request.noLangs, c.noLangs);
    }
}

// The rate serves as a tag that tells entries apart when their names differ only in case.
PresetSettings Named(const std::string& name, int videoRate) {
    PresetSettings preset;
    preset.name = name;
    preset.video.mode_value = videoRate;
    return preset;
}

// "Mp4" fits both "MP4" (rate 1) and "mp4" (rate 3), and rate 3 shows that the later one wins. The
// whole name has to match: "mp" is only a beginning, and an empty name selects nothing.
TEST(CommandLineTest, PresetNameMatchesTheLastCatalogueEntryIgnoringCase) {
    test::ListPresets presets;
    presets.catalogue = {Named("MP4", 1), Named("MKV", 2), Named("mp4", 3), Named("MP4 HD", 4)};
    EXPECT_TRUE(SelectPresetByName(presets, L"Mp4"));
    EXPECT_EQ(presets.current.video.mode_value, 3);
    EXPECT_TRUE(SelectPresetByName(presets, L"mkv"));
    EXPECT_EQ(presets.current.video.mode_value, 2);
    EXPECT_FALSE(SelectPresetByName(presets, L"mp"));
    EXPECT_FALSE(SelectPresetByName(presets, L""));
    // Only the two successful lookups set a preset; the failed ones left the current one in place.
    EXPECT_EQ(presets.setCount, 2);
}

class CommandLineStartTest : public ::testing::Test {
protected:
    CommandLineStartTest() {
        // The start code looks presets up in the registry, so the double has to be registered
        // before a test runs. The fixture shares ownership to inspect it afterwards.
        ui.env.registry.RegisterInstance("ZoRsPresets", AsRegistered<IZoRsPresets>(presets), "");
    }

    int InitParam(const char* component, const char* key) {
        // -1 means the key was not set, which keeps it apart from the 0 that the start writes.
        return ui.Registry()->GetInitParam(component)->GetInt(key, -1);
    }

    test::UiEnvironment ui;
    std::shared_ptr<test::ListPresets> presets = std::make_shared<test::ListPresets>();
};

TEST_F(CommandLineStartTest, FilesKeepThePlaylistsFileAndActivePresetOutOfIt) {
    // A preset name without files leaves the playlist's storing untouched.
    PrepareCommandLineStart(ui.Registry(),
                            ParseCommandLine({L"reelsmith", L"--out-format", L"mkv"}));
    EXPECT_EQ(InitParam("ZoPlaylistMgr", "StoreState"), -1);

    PrepareCommandLineStart(ui.Registry(),
                            ParseCommandLine({L"reelsmith", L"--convert-files", L"a.mkv"}));
    EXPECT_EQ(InitParam("ZoPlaylistMgr", "StoreState"), 0);
    EXPECT_EQ(InitParam("ZoRsPresets", "KeepCurrentPreset"), 0);
}

TEST_F(CommandLineStartTest, OpensTheFilesAndChoosesThePresetOnlyWithFiles) {
    presets->catalogue = {Named("MP4", 1), Named("MKV", 2)};
    ApplyCommandLineStart(ui.Registry(), ParseCommandLine({L"reelsmith", L"--out-format", L"mkv"}));
    EXPECT_TRUE(ui.fill->openedLists.empty());
    EXPECT_EQ(presets->setCount, 0);

    ApplyCommandLineStart(
        ui.Registry(), ParseCommandLine({L"reelsmith", L"--out-format", L"mkv", L"--convert-files",
                                         L"a.mkv", L"b.avi"}));
    ASSERT_EQ(ui.fill->openedLists.size(), 1u);
    // Both files arrive as one list in command line order, not as one call for each file.
    EXPECT_EQ(ui.fill->openedLists[0], (Paths{L"a.mkv", L"b.avi"}));
    EXPECT_EQ(ui.fill->replaceFlags[0], false);
    // "mkv" found the entry "MKV", whose rate is 2.
    EXPECT_EQ(presets->current.video.mode_value, 2);
}

}  // namespace
