// The program's main job, end to end, as the user does it: add clips with Add Files and a folder
// with Add Directory, look at the track list, pick a preset from the preset menu and change its
// video bit rate on the settings panel, convert all tracks through the progress dialog, read the
// log, and find the outputs in the destination folder as the edited preset says.

#include "tests/ui/road_session.h"

#include "app/i_zo_program_settings.h"
#include "app/text_convert.h"
#include "engine/ff_info.h"
#include "platform/display/win_ctrl.h"
#include "platform/wide_path.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/media_value_format.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"
#include "ui/add_media_commands.h"
#include "ui/encoding/c_encoding_dlg.h"
#include "ui/encoding/encoding_logic.h"
#include "ui/encoding/encoding_props_logic.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr int kFormatRow =
    3;  // of the settings list: destination, existing files, template, format

// The decoder a probe names for a stream that the preset's encoder wrote.
std::string DecoderOf(const std::string& encoder) {
    static const std::map<std::string, std::string> names = {
        {"libx264", "h264"},     {"libvpx", "vp8"},    {"libvpx-vp9", "vp9"},
        {"libtheora", "theora"}, {"libxvid", "mpeg4"}, {"libmp3lame", "mp3float"},
        {"libvorbis", "vorbis"}, {"libopus", "opus"},  {"libtwolame", "mp2"},
        {"ac3_fixed", "ac3"},
    };
    auto found = names.find(encoder);
    return found == names.end() ? encoder : found->second;
}

// What the progress dialog showed while the last track was converting.
struct ProgressSeen {
    std::wstring count;
    std::wstring times;
    LRESULT bar = -1;
    bool logShownDuringRun = false;
};

// Watches the run from the main thread: when the last track starts it waits (pumping, as the
// run itself does) until the dialog's timer has shown the finished tracks, notes what the dialog
// shows and clicks its "Log" link.
class RunWatcher {
public:
    RunWatcher(IZoEncodingMgr& queue, test::RoadSession& session, int tracks)
        : session_(session), tracks_(tracks) {
        started_ = queue.ConnectTrackStarted(
            [this](const PlaylistItemPtr&, const unsigned long&) { OnTrackStarted(); });
    }
    ProgressSeen seen;
    int tracksStarted = 0;

private:
    void OnTrackStarted() {
        if (++tracksStarted != tracks_) return;
        HWND dialog = FindWindowW(nullptr, L"Encoding");
        ASSERT_NE(dialog, nullptr);
        const std::wstring expected = std::to_wstring(tracks_ - 1) + L" / " +
                                      std::to_wstring(tracks_);
        test::WaitUntil(
            [&] {
                return test::RoadSession::Text(GetDlgItem(dialog, CEncodingDlg::kCountText))
                           .rfind(expected, 0) == 0;
            },
            [this] {
                session_.Pump();
                Sleep(5);
            });
        seen.count = test::RoadSession::Text(GetDlgItem(dialog, CEncodingDlg::kCountText));
        seen.times = test::RoadSession::Text(GetDlgItem(dialog, CEncodingDlg::kTimeText));
        seen.bar = SendDlgItemMessageW(dialog, CEncodingDlg::kProgressBar, PBM_GETPOS, 0, 0);
        SendMessageW(GetDlgItem(dialog, CEncodingDlg::kLogLink), BM_CLICK, 0, 0);
        session_.Pump();
        seen.logShownDuringRun = session_.LogWindow() &&
                                 IsWindowVisible(session_.LogWindow()->m_hWnd);
    }

    test::RoadSession& session_;
    int tracks_;
    boost::signals2::scoped_connection started_;
};

class ConversionRoadTest : public ::testing::Test {
protected:
    ConversionRoadTest() {
        fs::create_directories(picked_);
        fs::create_directories(folder_ / "deeper");
        fs::create_directories(out_);
        // Three clips chosen with Add Files, and two files there that are no videos.
        fs::copy_file(test::Media::Get("mp4_h264_aac"), picked_ / "alpha.mp4");
        fs::copy_file(test::Media::Get("mkv_h264_2audio_sub"), picked_ / "bravo.mkv");
        // A backslash is a plain character of a Linux file name, never a folder of the output's.
        fs::copy_file(test::Media::Get("webm_vp8_vorbis"), picked_ / "char\\lie.webm");
        fs::copy_file(test::Media::Get("mp3_audio"), picked_ / "song.mp3");
        dir_.Write("picked/notes.mkv", "not a video at all");
        // A folder with a clip, an upper-case clip one level down and a sound file.
        fs::copy_file(test::Media::Get("ts_mpeg2_mp2"), folder_ / "delta.ts");
        fs::copy_file(test::Media::Get("flv_flv1_mp3"), folder_ / "deeper" / "ECHO.FLV");
        fs::copy_file(test::Media::Get("wav_pcm"), folder_ / "tune.wav");
        session_.SendOutputsTo(out_);
    }

    test::TempDir dir_;
    fs::path picked_ = dir_.path() / "picked";
    fs::path folder_ = dir_.path() / "folder";
    fs::path out_ = dir_.path() / "out";
    test::RoadSession session_;
};

TEST_F(ConversionRoadTest, AddedClipsAndAFolderConvertThroughTheProgressDialogAsThePresetSays) {
    // Add Files: only the three videos become tracks, in the order chosen.
    session_.AddFiles({picked_ / "alpha.mp4", picked_ / "song.mp3", picked_ / "bravo.mkv",
                       picked_ / "notes.mkv", picked_ / "char\\lie.webm"},
                      3);
    // Add Directory: the folder's videos, the one below as well; the sound file is no track. The
    // folder is remembered for the next time; a cancelled chooser changes nothing.
    session_.AddDirectory(folder_, 5);
    auto settings = ComponentAccessor<IZoProgramSettings>(GetProgramMgr()).Get();
    EXPECT_EQ(settings->ReadString(AddMediaCommands::kFolderKey, L""), WideFromPath(folder_));
    session_.AddDirectory(fs::path(), 5);
    EXPECT_EQ(settings->ReadString(AddMediaCommands::kFolderKey, L""), WideFromPath(folder_));

    // The track list: its five columns ("#", name, resolution, length, size); the rows show every
    // track's name, video size, length and file size.
    HWND header = reinterpret_cast<HWND>(SendMessageW(session_.TrackList(), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 5);
    const std::map<std::wstring, std::pair<fs::path, std::wstring>> sources = {
        {L"alpha", {picked_ / "alpha.mp4", L"160x120"}},
        {L"bravo", {picked_ / "bravo.mkv", L"178x100"}},
        {L"char\\lie", {picked_ / "char\\lie.webm", L"160x90"}},
        {L"delta", {folder_ / "delta.ts", L"160x120"}},
        {L"ECHO", {folder_ / "deeper" / "ECHO.FLV", L"160x120"}},
    };
    ASSERT_EQ(SendMessageW(session_.TrackList(), LVM_GETITEMCOUNT, 0, 0), 5);
    std::vector<std::wstring> names;
    for (int row = 0; row < 5; ++row) {
        const std::vector<std::wstring> cells = session_.Row(row);
        SCOPED_TRACE(cells[1]);
        names.push_back(cells[1]);
        auto source = sources.find(cells[1]);
        ASSERT_NE(source, sources.end());
        EXPECT_EQ(cells[0], std::to_wstring(row + 1));
        EXPECT_EQ(cells[2], source->second.second);
        EXPECT_EQ(cells[3], L"00:01");
        EXPECT_EQ(cells[4], FormatFileSizeText(
                                static_cast<std::int64_t>(fs::file_size(source->second.first))));
    }
    EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.begin() + 3),
              (std::vector<std::wstring>{L"alpha", L"bravo", L"char\\lie"}));
    EXPECT_EQ(session_.SourceStatusLine(), L"Total tracks: 5 (00:05)");

    // The Format row of the settings list opens the preset menu; the user picks "MP4".
    auto presets = session_.Presets();
    int mp4 = 0;
    for (int i = 0; i < presets->GetPresetCount() && !mp4; ++i) {
        PresetSettings entry;
        if (presets->GetPreset(i, entry) && entry.name == "MP4") mp4 = i + 1;  // the menu's command
    }
    ASSERT_NE(mp4, 0);
    uiscript::PushAnswer("popup", std::to_wstring(mp4));
    session_.ClickSettingsRow(kFormatRow);
    EXPECT_EQ(presets->GetCurrentPreset(nullptr).name, "MP4");
    EXPECT_EQ(test::RoadSession::Cell(session_.SettingsList(), kFormatRow, 1), L"MP4");
    // On the settings panel the video is set to a bit rate of 40 kbps, typed in; the Format row
    // then shows the preset as modified.
    ASSERT_TRUE(session_.PickInPanel(EncodingPropsLogic::kVideoMode, L"Bitrate"));
    session_.TypeInPanel(EncodingPropsLogic::kVideoBitRate, L"40");
    EXPECT_EQ(presets->GetCurrentPreset(nullptr).video.mode_value, 40);
    EXPECT_EQ(test::RoadSession::Cell(session_.SettingsList(), kFormatRow, 1), L"MP4 (modified)");

    // Convert all tracks: the progress dialog runs the queue and closes by itself.
    const PresetSettings preset = session_.Presets()->GetCurrentPreset(nullptr);
    auto queue = ComponentAccessor<IZoEncodingMgr>(GetProgramMgr()).Get();
    RunWatcher watcher(*queue, session_, 5);
    session_.ConvertAll();
    EXPECT_EQ(watcher.tracksStarted, 5);
    EXPECT_EQ(FindWindowW(nullptr, L"Encoding"), nullptr);

    // While the last track converted, the dialog counted the four finished ones, showed the
    // share of the run done on the bar and in figures, and the times; its link opened the log.
    const std::wstring& count = watcher.seen.count;
    ASSERT_EQ(count.rfind(L"4 / 5\n", 0), 0u) << count;
    const double percent = std::stod(count.substr(6));
    EXPECT_GT(percent, 50.0) << count;
    EXPECT_LT(percent, 100.0) << count;
    EXPECT_EQ(count.back(), L'%');
    EXPECT_GT(watcher.seen.bar, 5000);
    EXPECT_LT(watcher.seen.bar, 10000);
    EXPECT_EQ(watcher.seen.times.rfind(L"Time elapsed / remained: ", 0), 0u) << watcher.seen.times;
    EXPECT_TRUE(watcher.seen.logShownDuringRun);

    // The log shows each track's start and its result.
    const std::wstring log = session_.LogText();
    for (const auto& [name, source] : sources) {
        EXPECT_NE(log.find(L". Starting, input file: " + WideFromPath(source.first) + L"\r\n"),
                  std::wstring::npos)
            << log;
    }
    size_t finished = 0;
    for (size_t at = log.find(L".     Finished successfully\r\n"); at != std::wstring::npos;
         at = log.find(L".     Finished successfully\r\n", at + 1))
        ++finished;
    EXPECT_EQ(finished, 5u) << log;

    // One output per track, named by the pattern (the source's name), directly in the folder,
    // nothing else left beside them.
    std::set<std::string> expected;
    for (const auto& [name, source] : sources)
        expected.insert(WideToUtf8(name) + "." + preset.file.extension);
    const std::vector<std::string> made = test::FileNames(out_);
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()), expected);
    EXPECT_EQ(made.size(), expected.size());
    for (const std::string& name : made) {
        SCOPED_TRACE(name);
        FfInfo info;
        ASSERT_TRUE(info.Open(WideFromPath(out_ / name)));
        // The demuxer names its family ("matroska,webm"); the preset's muxer is one of them.
        EXPECT_NE(("," + info.file.format_name + ",").find("," + preset.file.format_name + ","),
                  std::string::npos)
            << info.file.format_name;
        EXPECT_NEAR(info.GetDurationSeconds(), 1.0, 0.3);
        ASSERT_EQ(info.FirstVideoStream() != nullptr, !preset.video.codec_name.empty());
        if (info.FirstVideoStream()) {
            EXPECT_EQ(info.FirstVideoStream()->codec_name, DecoderOf(preset.video.codec_name));
            // The edited rate, in bit/s, within what an encoder's rate control reaches on one
            // second.
            EXPECT_GT(info.FirstVideoStream()->mode_value, 20000);
            EXPECT_LT(info.FirstVideoStream()->mode_value, 64000);
        }
        ASSERT_EQ(info.FirstAudioStream() != nullptr, !preset.audio.codec_name.empty());
        if (info.FirstAudioStream()) {
            EXPECT_EQ(info.FirstAudioStream()->codec_name, DecoderOf(preset.audio.codec_name));
        }
    }
}

}  // namespace
