/*
 * Converting from the track list is checked without encoding anything. Most tests set a preset on
 * a fake preset component, add tracks and call Run(), which builds a new command whose two
 * callbacks only record the track ids and status texts they are given. The assertions then read
 * these recordings, the playback calls and the text records stored on each track under rs_file,
 * rs_video and rs_audio. Presets hold bit rates in kbps while the records hold bit/s, so one test
 * calls the scaling step directly.
 */
#include "ui/main/convert_tracks_command.h"

#include "engine/ff_record_archive.h"

#include "tests/ui/ui_environment.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The values are in the preset's own units: kbps for a bit rate mode, a plain level for the
// others.
PresetSettings Preset(RateMode videoMode, int videoValue, RateMode audioMode, int audioValue) {
    PresetSettings preset;
    preset.name = "Test";
    preset.file.format_name = "matroska";
    preset.video.codec_name = "mpeg4";
    preset.video.mode = videoMode;
    preset.video.mode_value = videoValue;
    preset.audio.codec_name = "aac";
    preset.audio.mode = audioMode;
    preset.audio.mode_value = audioValue;
    return preset;
}

class ConvertTracksCommandTest : public ::testing::Test {
protected:
    ConvertTracksCommandTest() {
        // The shared object is registered rather than a preset, so a test can still change
        // presets->current between two runs.
        ui.env.registry.RegisterInstance("ZoRsPresets", AsRegistered<IZoRsPresets>(presets), "");
    }

    // Nothing is carried over between calls except the playlist, the presets and the recordings,
    // which grow with each run.
    ConvertTracksCommand::Result Run() {
        ConvertTracksCommand command(
            ui.Registry(),
            [this](const std::vector<PlaylistItemId>& ids) { encodingRuns.push_back(ids); },
            [this](const std::wstring& text) { status.push_back(text); });
        return command.Run();
    }

    test::UiEnvironment ui;
    std::shared_ptr<test::ListPresets> presets = std::make_shared<test::ListPresets>();
    std::vector<std::vector<PlaylistItemId>> encodingRuns;
    std::vector<std::wstring> status;
};

TEST_F(ConvertTracksCommandTest, StoresThePresetOnEveryTrackAndRunsTheEncoding) {
    presets->current = Preset(RateModeConstantBitRate, 2000, RateModeAverageBitRate, 128);
    const PlaylistItemId a = ui.AddTrack(L"/v/a.mkv");
    const PlaylistItemId b = ui.AddTrack(L"/v/b.avi");

    EXPECT_EQ(Run(), ConvertTracksCommand::Result::Started);
    EXPECT_EQ(ui.playback->calls, std::vector<std::string>{"Stop"});
    ASSERT_EQ(encodingRuns.size(), 1u);
    EXPECT_EQ(encodingRuns[0], (std::vector<PlaylistItemId>{a, b}));
    for (PlaylistItemId id : {a, b}) {
        const PlaylistItemPtr item = ui.Playlists()->GetItemById(id);
        FfFile file;
        FfStreamVideo video;
        FfStreamAudio audio;
        ASSERT_TRUE(LoadFfFileText(item->GetTech("rs_file", ""), file));
        ASSERT_TRUE(LoadFfStreamVideoText(item->GetTech("rs_video", ""), video));
        ASSERT_TRUE(LoadFfStreamAudioText(item->GetTech("rs_audio", ""), audio));
        EXPECT_EQ(file.format_name, "matroska");
        // 2000 kbps is stored as 2000 * 1000 bit/s.
        EXPECT_EQ(video.mode_value, 2'000'000);
        EXPECT_EQ(audio.mode_value, 128'000);
    }
    // The component's own preset keeps its kbps.
    EXPECT_EQ(presets->current.video.mode_value, 2000);
}

TEST_F(ConvertTracksCommandTest, OnlyBitRateModesAreScaled) {
    struct Case {
        RateMode videoMode;
        RateMode audioMode;
        int videoOut;
        int audioOut;
    };
    // Each row feeds 5 to both streams. Constant and average bit rates give 5 * 1000 = 5000, while
    // quality and compression level stay 5. The mixed rows show that video and audio are decided
    // separately.
    const Case cases[] = {
        {RateModeConstantBitRate, RateModeConstantBitRate, 5000, 5000},
        {RateModeQuality, RateModeAverageBitRate, 5, 5000},
        {RateModeConstantBitRate, RateModeQuality, 5000, 5},
        {RateModeQuality, RateModeCompressionLevel, 5, 5},
    };
    for (const Case& c : cases) {
        const PresetSettings out = ConvertTracksCommand::WithBitRatesInBits(
            Preset(c.videoMode, 5, c.audioMode, 5));
        EXPECT_EQ(out.video.mode_value, c.videoOut);
        EXPECT_EQ(out.audio.mode_value, c.audioOut);
    }
    // A rate beyond the 32-bit range stays at its top instead of wrapping round.
    const PresetSettings huge = ConvertTracksCommand::WithBitRatesInBits(
        Preset(RateModeConstantBitRate, 3'000'000, RateModeConstantBitRate, 1));
    // 3,000,000 * 1000 is 3,000,000,000, above the limit of 2,147,483,647.
    EXPECT_EQ(huge.video.mode_value, std::numeric_limits<std::int32_t>::max());
}

TEST_F(ConvertTracksCommandTest, AnEmptyListOpensNoDialogAndSaysSo) {
    EXPECT_EQ(Run(), ConvertTracksCommand::Result::EmptyList);
    // Playback is stopped even when there turns out to be nothing to convert.
    EXPECT_EQ(ui.playback->calls, std::vector<std::string>{"Stop"});
    EXPECT_TRUE(encodingRuns.empty());
    EXPECT_EQ(status, std::vector<std::wstring>{ConvertTracksCommand::kEmptyListStatus});
}

TEST_F(ConvertTracksCommandTest, ConvertingAgainReplacesTheRecords) {
    const PlaylistItemId a = ui.AddTrack(L"/v/a.mkv");
    presets->current = Preset(RateModeConstantBitRate, 1000, RateModeConstantBitRate, 96);
    Run();
    presets->current = Preset(RateModeQuality, 4, RateModeConstantBitRate, 192);
    Run();
    const PlaylistItemPtr item = ui.Playlists()->GetItemById(a);
    int videoRecords = 0;
    // Walks all entries because a lookup by key gives one value and would not reveal a second
    // record.
    for (const auto& [key, value] : item->tech) videoRecords += key == "rs_video";
    EXPECT_EQ(videoRecords, 1);
    FfStreamVideo video;
    ASSERT_TRUE(LoadFfStreamVideoText(item->GetTech("rs_video", ""), video));
    EXPECT_EQ(video.mode, RateModeQuality);
    // The 4 is a quality level, so it is stored unscaled in place of the first run's 1,000,000.
    EXPECT_EQ(video.mode_value, 4);
}

}  // namespace
