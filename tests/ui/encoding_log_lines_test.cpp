#include "ui/encoding_log_lines.h"

#include "app/text_convert.h"
#include "app/zo_program_mgr.h"
#include "platform/wide_path.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/playlist_item.h"
#include "playlist/video_encoding_mgr.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/playlist/encoding_environment.h"
#include "tests/playlist/manager_environment.h"
#include "tests/playlist/signalling_queue.h"
#include "tests/support/packet_edit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The message part of each stored line, after its time stamp.
std::vector<std::wstring> Messages(LogLineStore& store) {
    std::vector<std::wstring> messages;
    std::wstring text = store.Text();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        std::wstring line = text.substr(start, end - start);
        messages.push_back(line.substr(line.find(L'.')));
        start = end + 2;
    }
    return messages;
}

TEST(EncodingLogLinesTest, TrackStartsEngineLinesAndResultsArriveInOrderOnTheMainThread) {
    ZoProgramMgr registry;
    auto queue = std::make_shared<test::SignallingQueue>();
    registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
    auto language = std::make_shared<test::EnglishLanguage>();
    registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
    EncodingLogLines log(&registry);
    int notices = 0;
    log.SetAddedCallback([&](const LogLineStore::Removal&) { ++notices; });

    auto track = std::make_shared<PlaylistItem>();
    track->meta.Set(MetaType::FilePath, L"/v/a.mp4");
    auto cue = std::make_shared<PlaylistItem>();
    cue->meta.Set(MetaType::FilePath, L"/v/b.mkv");
    cue->meta.Set(MetaType::Subsong, L"02");
    auto stream = std::make_shared<PlaylistItem>();
    stream->kind = kPlaylistItemOther;

    queue->trackStarted(track, 1);
    std::thread worker([&] { queue->log(L"engine says hi"); });
    worker.join();
    ZoTrackFinishedParam ok;
    ok.succeeded = true;
    queue->trackFinished(&ok);
    queue->trackStarted(cue, 2);
    ZoTrackFinishedParam failed;
    failed.message = L"Cannot open the output";
    queue->trackFinished(&failed);
    queue->trackStarted(stream, 3);
    // Nothing is stored before the main thread's loop hands the lines over.
    EXPECT_EQ(log.Store().Count(), 0u);
    Pump();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Messages(log.Store()),
              (std::vector<std::wstring>{
                  L". Start encoding, input file: /v/a.mp4",
                  L".     engine says hi",
                  L".     Finished successfully",
                  L". Start encoding, input file: /v/b.mkv, track number: 02",
                  L".     Cannot open the output",
                  L". Start encoding stream",
              }));
}

// Four clips whose pictures or sound are damaged over most of their length, converted by the real
// queue: FFmpeg writes a line or more for nearly every damaged packet, most of them different, also
// from the decoders' own threads. Each line names its file, the lines about one file are bounded,
// and every track's start, output and result lines are still in the log at the end of the run.
TEST(EncodingLogLinesTest, ARunOfDamagedClipsKeepsEachTracksLinesAndNamesEveryFfmpegLine) {
    ASSERT_TRUE(test::BindSystemFfmpeg());
    test::TempDir dir;
    test::MediaClip recipe;
    recipe.name = "mkv_h264_aac_keys_every_second";
    recipe.extension = "mkv";
    recipe.muxer = "matroska";
    recipe.video = {"h264",
                    "libx264",
                    320,
                    240,
                    25,
                    1,
                    {"-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"}};
    recipe.audio = {{"aac", "aac", 44100, 2}};
    recipe.seconds = 8;
    const std::filesystem::path clip = test::Media::Make(recipe);
    // From the second key picture on; the sound's AAC packets last 1024 samples, 43 a second.
    // Fewer than 250 packets in a row stay undecoded, so every track converts.
    const auto pictures = [](const test::PacketToEdit& p) {
        return p.video && p.number >= 25 && p.number < 175;
    };
    const auto sound = [](const test::PacketToEdit& p) {
        return p.audio && p.number >= 43 && p.number < 241;
    };
    const std::vector<test::PacketEditor> damage = {
        [&](test::PacketToEdit& p) {
            if (pictures(p)) p.Randomise();
        },
        [&](test::PacketToEdit& p) {
            if (sound(p)) p.Zero();
        },
        [&](test::PacketToEdit& p) {
            if (pictures(p) || sound(p)) p.Randomise();
        },
        [&](test::PacketToEdit& p) {
            if (sound(p)) p.Randomise();
        },
    };

    test::EncodingEnvironment env;
    auto language = std::make_shared<test::EnglishLanguage>();
    env.registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
    auto queue = std::make_shared<VideoEncodingMgr>(&env.registry);
    env.registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    env.Get<IZoEncodingDestination>()->SetFolderType(DestinationSpecificFolder);
    env.Get<IZoEncodingDestination>()->SetFolder(WideFromPath(out));
    env.Get<IZoEncodingOutFiles>()->SetPattern(L"<Title>");
    const PresetSettings preset = env.Get<IZoRsPresets>()->GetCurrentPreset(nullptr);

    ZoEncodingTrackList tracks;
    std::vector<std::wstring> expected;
    for (std::size_t i = 0; i < damage.size(); ++i) {
        const std::string title = "damaged " + std::to_string(i + 1);
        const std::filesystem::path source = dir.path() / (title + ".mkv");
        std::string error;
        ASSERT_TRUE(test::EditPackets(clip, source, damage[i], {}, &error)) << error;
        auto item = test::MakeItem({{MetaType::Title, Utf8ToWide(title)},
                                    {MetaType::ItemPath, WideFromPath(source)},
                                    {MetaType::FilePath, WideFromPath(source)}});
        ASSERT_TRUE(test::StorePresetRecords(*item, preset));
        tracks.emplace_back(static_cast<unsigned long>(i + 1), item);
        expected.push_back(L". Start encoding, input file: " + WideFromPath(source));
        expected.push_back(L".     Output file: " +
                           WideFromPath(out / (title + "." + preset.file.extension)));
    }
    std::vector<std::wstring> results;
    boost::signals2::scoped_connection result = queue->ConnectTrackFinished(
        [&](const ZoTrackFinishedParam* finished) {
            results.push_back(finished->succeeded ? L"Finished successfully" : finished->message);
        });

    EncodingLogLines log(&env.registry);
    queue->EncodeTracks(tracks, nullptr, nullptr);
    Pump();

    ASSERT_EQ(results.size(), tracks.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(3 * i + 2),
                        L".     " + results[i]);
    const std::vector<std::wstring> lines = Messages(log.Store());
    std::vector<std::wstring> runLines;
    int leftOut = 0;
    // "<file>: stream N" of a line about a stream: "<file>: <words>N ...", else empty.
    auto streamOf = [](const std::wstring& line, const std::wstring& words) {
        const auto at = line.find(words);
        if (at == std::wstring::npos) return std::wstring();
        const auto number = at + words.size();
        return line.substr(0, at) + L": stream " +
               line.substr(number, line.find(L' ', number) - number);
    };
    std::set<std::wstring> tallied;     // the streams of the damaged packets' tallies at the end
    std::set<std::wstring> firstNamed;  // the streams whose first damaged packet was named
    const std::wstring files = WideFromPath(dir.path()) + L"/";
    for (const std::wstring& line : lines) {
        // The count of a file's lines left out is an ordinary line, not an error.
        if (line.find(L" more messages left out") != std::wstring::npos) {
            EXPECT_EQ(line.rfind(L".     " + files, 0), 0u) << line;
            ++leftOut;
            continue;
        }
        const bool ffmpeg = line.rfind(L".     Error: ", 0) == 0 ||
                            line.rfind(L".     Fatal: ", 0) == 0;
        if (!ffmpeg) {
            runLines.push_back(line);
            continue;
        }
        // Every FFmpeg line names a file of the run: a source or an output.
        const std::wstring named = line.substr(std::wstring(L".     Error: ").size());
        EXPECT_EQ(named.rfind(files, 0), 0u) << named;
        if (auto stream = streamOf(named, L": damaged packets of stream "); !stream.empty())
            tallied.insert(stream);
        if (auto stream = streamOf(named, L": a damaged packet of stream "); !stream.empty())
            firstNamed.insert(stream);
    }
    EXPECT_EQ(runLines, expected);
    // Three of the sources give more different lines than the log keeps about one; the zeroed
    // sound's lines repeat one another and fold.
    EXPECT_EQ(leftOut, 3);
    // However many lines FFmpeg wrote about a source first, each damaged stream's first dropped
    // packet is named as it comes, not only in the tally at the end.
    EXPECT_FALSE(tallied.empty());
    EXPECT_EQ(firstNamed, tallied);
}

}  // namespace
