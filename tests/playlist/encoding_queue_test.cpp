/*
 * Runs the encoding queue on small media files with the FFmpeg libraries and checks its results,
 * log, event order, threads and the files left on disk. The fixture points the destination at a
 * temporary folder and connects handlers that append to events, results and logs. A test builds
 * items with Clip or Track, calls EncodeTracks, which returns when the run is over, and then reads
 * those lists. Tests that need a cancel at a given moment or a failing write put in their own
 * transcoder through SetTranscoderFactory before the run.
 */
#include "playlist/video_encoding_mgr.h"

#include "app/text_convert.h"
#include "engine/ff_api.h"
#include "engine/ff_info.h"
#include "engine/ff_library_loader.h"
#include "engine/ff_record_archive.h"
#include "platform/message_box_codes.h"
#include "platform/wide_path.h"
#include "platform/win_sync.h"
#include "tests/playlist/encoding_environment.h"
#include "tests/playlist/stepping_transcoder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using test::MakeItem;

// One call of a queue handler, kept in order of arrival. track is set for the track events only; a
// and b hold done and total for Progress, elapsed and remaining for Time, and stay zero otherwise.
struct Event {
    std::string name;
    std::thread::id thread;
    unsigned long track = 0;
    float a = 0;
    float b = 0;
};

// Replaces what the file held. The stream is a temporary, so the file is closed when the statement
// ends and can be read at once.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names of temporary outputs ("title.tmp.ext", "title-N.tmp.ext") left anywhere below folder.
std::vector<std::string> LeftoverTemporaries(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // A folder that cannot be opened gives the end iterator at once, and so an empty list.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); ++it) {
        // Looks anywhere in the name, because the real extension follows ".tmp".
        if (it->path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

// The name a probe gives to what an encoder writes: the name of the decoder that reads it
// ("libmp3lame" -> "mp3float").
std::string DecoderOfEncoder(const std::string& encoder) {
    const AVCodec* codec = g_ffCodec.avcodec_find_encoder_by_name(encoder.c_str());
    // A question mark with the encoder's name matches no probed codec, so the caller's comparison
    // fails and shows which encoder was not found.
    if (!codec) return "?" + encoder;
    const AVCodec* decoder = g_ffCodec.avcodec_find_decoder(codec->id);
    return decoder ? decoder->name : "?";
}

class EncodingQueueTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loaded once, before the first test, because the probes and DecoderOfEncoder call into
        // these libraries.
        ASSERT_TRUE(LoadFfmpegLibraries(L"", kAvformatLibraryName, kAvcodecLibraryName,
                                        kAvutilLibraryName, kSwresampleLibraryName,
                                        kSwscaleLibraryName, kAvfilterLibraryName,
                                        kPostprocLibraryName));
    }

    void SetUp() override {
        // Test bodies run on the thread that runs SetUp, so an event with another id came from a
        // worker.
        mainThread = std::this_thread::get_id();
        preset = env.Get<IZoRsPresets>()->GetCurrentPreset(nullptr);
        // Output builds file names from the extension; a failure here keeps the test body from
        // running.
        ASSERT_FALSE(preset.file.extension.empty());
        UseFolder(dir.path() / "out");
        env.Get<IZoEncodingDestination>()->SetFolderType(DestinationSpecificFolder);
        // With the title alone as the pattern, a track titled "one" is expected at Output("one").
        // Tests that need folders or numbers set their own pattern.
        env.Get<IZoEncodingOutFiles>()->SetPattern(L"<Title>");
        queue = std::make_unique<VideoEncodingMgr>(&env.registry);
        queue->ConnectStarted([this] { Record({"Started", {}, 0, 0, 0}); });
        queue->ConnectProgress([this](const float& done, const float& total) {
            Record({"Progress", {}, 0, done, total});
        });
        queue->ConnectTime([this](const float& elapsed, const float& remaining) {
            Record({"Time", {}, 0, elapsed, remaining});
        });
        queue->ConnectTrackStarted([this](const PlaylistItemPtr&, const unsigned long& id) {
            // Sampled inside the handler because EncodeTracks blocks: the test body itself can
            // only ask before or after the run.
            encodingWhileRunning = queue->IsEncoding();
            Record({"TrackStarted", {}, id});
        });
        queue->ConnectTrackFinished([this](const ZoTrackFinishedParam* result) {
            // Copies the result, so the list does not depend on how long the pointer stays valid.
            // It takes no lock, as this event comes on the main thread.
            results.push_back(*result);
            Record({"TrackFinished", {}, result->trackId});
        });
        queue->ConnectFinished([this](const bool& canceled) {
            finishedCanceled = canceled;
            Record({"Finished", {}, 0, 0, 0});
        });
        queue->ConnectLog([this](const std::wstring& line) {
            // Handlers can be called from a worker, so logs and events are appended to under one
            // mutex.
            std::lock_guard lock(mutex);
            logs.push_back(line);
        });
    }

    // Keeps out and the queue's destination the same folder. Call it before Output, which builds
    // its paths from out.
    void UseFolder(const fs::path& folder) {
        out = folder;
        fs::create_directories(out);
        env.Get<IZoEncodingDestination>()->SetFolder(WideFromPath(out));
    }

    void Record(Event event) {
        std::lock_guard lock(mutex);
        // Stamped here, on the thread that runs the handler; the value passed by the caller is
        // overwritten.
        event.thread = std::this_thread::get_id();
        events.push_back(event);
    }

    // A function of its own because a fatal assertion needs one that returns void. A failure
    // leaves this function only, and Track still returns the item.
    void StoreRecords(PlaylistItem& item) const {
        ASSERT_TRUE(test::StorePresetRecords(item, preset));
    }

    PlaylistItemPtr Track(const fs::path& source,
                          std::initializer_list<std::pair<MetaType, std::wstring>> tags) {
        auto item = MakeItem(tags);
        item->meta.Set(MetaType::ItemPath, WideFromPath(source));
        // Each track claims one second whatever its file holds, so progress totals count tracks:
        // four tracks give a total of 4.
        item->meta.Set(MetaType::LengthSecondsFloat, L"1");
        StoreRecords(*item);
        return item;
    }

    PlaylistItemPtr Clip(const std::string& media,
                         std::initializer_list<std::pair<MetaType, std::wstring>> tags) {
        return Track(test::Media::Get(media), tags);
    }

    // Joins plain text instead of replacing an extension, so a title with a dot in it, such as "1.
    // First", stays whole.
    fs::path Output(const std::string& relativeTitle) const {
        return out / (relativeTitle + "." + preset.file.extension);
    }

    // Needed between runs when a test reads the lists by index. The handlers stay connected, and
    // the scripted answers and questions of the user interface are not touched.
    void Reset() {
        events.clear();
        results.clear();
        logs.clear();
        finishedCanceled = false;
    }

    // Opens the finished file again and compares container, codecs and length with the preset.
    // Being fatal, the assertions end this check but not the calling test.
    void ExpectProbesAsThePreset(const fs::path& path) const {
        FfInfo info;
        ASSERT_TRUE(info.Open(WideFromPath(path))) << path;
        // Searched for rather than compared, since FFmpeg can report several names for one
        // container, as in "mov,mp4,m4a,3gp,3g2,mj2".
        EXPECT_NE(info.file.format_name.find(preset.file.format_name), std::string::npos)
            << info.file.format_name;
        // A preset that names no codec for a kind of stream leaves that kind unchecked.
        if (!preset.video.codec_name.empty()) {
            ASSERT_TRUE(info.FirstVideoStream()) << path;
            EXPECT_EQ(info.FirstVideoStream()->codec_name,
                      DecoderOfEncoder(preset.video.codec_name));
        }
        if (!preset.audio.codec_name.empty()) {
            ASSERT_TRUE(info.FirstAudioStream()) << path;
            EXPECT_EQ(info.FirstAudioStream()->codec_name,
                      DecoderOfEncoder(preset.audio.codec_name));
        }
        // Whole frames and encoder padding shift the length a little, so 0.65 to 1.35 seconds
        // passes.
        EXPECT_NEAR(info.GetDurationSeconds(), 1.0, 0.35) << path;
    }

    test::EncodingEnvironment env;
    test::TempDir dir;
    fs::path out;
    PresetSettings preset;
    // Declared after env, whose registry it was given, so that it is destroyed first.
    std::unique_ptr<VideoEncodingMgr> queue;
    std::thread::id mainThread;
    std::mutex mutex;
    std::vector<Event> events;
    std::vector<ZoTrackFinishedParam> results;
    std::vector<std::wstring> logs;
    bool finishedCanceled = false;
    bool encodingWhileRunning = false;
};

// The broken file stands second in line, so the run has a good track before the failure and two
// after it.
TEST_F(EncodingQueueTest, ConvertsEachTrackOnAWorkerAndGoesOnAfterAFailure) {
    // The bracketed part vanishes with its tag: track 11 becomes "Band/1. First", track 12
    // "Band/Broken". Track 14 has no artist either and lands directly in the folder as "Third".
    env.Get<IZoEncodingOutFiles>()->SetPattern(L"<Artist>\\[<Track Number>. ]<Title>");
    fs::path broken = dir.Write("broken.mp4", "this is not a video at all");
    const ZoEncodingTrackList tracks = {
        {11, Clip("mp4_h264_aac", {{MetaType::TrackArtist, L"Band"},
                                   {MetaType::TrackNumber, L"1"},
                                   {MetaType::Title, L"First"}})},
        {12, Track(broken, {{MetaType::TrackArtist, L"Band"}, {MetaType::Title, L"Broken"}})},
        {13, Clip("avi_mpeg4_mp3",
                  {{MetaType::TrackArtist, L"..\\..\\Other"}, {MetaType::Title, L"Second"}})},
        {14, Clip("webm_vp8_vorbis", {{MetaType::Title, L"Third"}})},
    };
    queue->EncodeTracks(tracks, nullptr, nullptr);

    EXPECT_TRUE(encodingWhileRunning);
    EXPECT_FALSE(queue->IsEncoding());
    // A tag value's backslashes are plain characters: the third track's folder lies directly in
    // the destination folder.
    const fs::path expected[] = {Output("Band/1. First"), Output("Band/Broken"),
                                 Output("..\\..\\Other/Second"), Output("Third")};
    // Checks the expected path itself: one step up is the folder named "..\..\Other", the next is
    // out. The comparison with outputPath below then holds the queue to it.
    EXPECT_EQ(expected[2].parent_path().parent_path(), out);
    ASSERT_EQ(results.size(), 4u);
    // Covers the failed track too: its result and its log line name the file it would have made.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].trackId, tracks[i].first);
        EXPECT_EQ(results[i].outputPath, WideFromPath(expected[i]));
        EXPECT_NE(std::find(logs.begin(), logs.end(), L"Output file: " + WideFromPath(expected[i])),
                  logs.end());
    }
    for (size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(results[i].succeeded) << i;
        EXPECT_EQ(results[i].message, L"") << i;
        ExpectProbesAsThePreset(expected[i]);
    }
    EXPECT_FALSE(results[1].succeeded);
    // Tests for a prefix: rfind from position 0 can match only at the start, and the rest of the
    // message is left open.
    EXPECT_EQ(results[1].message.rfind(L"Cannot open input file", 0), 0u) << results[1].message;
    EXPECT_FALSE(fs::exists(expected[1]));
    // FFmpeg's own complaint about the broken source reaches the log.
    auto ffmpegLine = [](const std::wstring& line) { return line.rfind(L"Error: ", 0) == 0; };
    EXPECT_NE(std::find_if(logs.begin(), logs.end(), ffmpegLine), logs.end());
    EXPECT_EQ(LeftoverTemporaries(dir.path()), std::vector<std::string>{});

    // Started and the first progress, then each track between its start and finish, then the end;
    // everything on the main thread except what a worker reports while converting.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Started");
    EXPECT_EQ(events[1].name, "Progress");
    // The total is known before the first track starts: four tracks of one second each.
    EXPECT_EQ(events[1].b, 4.0f);
    EXPECT_EQ(events.back().name, "Finished");
    EXPECT_FALSE(finishedCanceled);
    // Index 2 is the first event after Started and the opening Progress. From here on at moves
    // through the list once, track by track.
    size_t at = 2;
    for (const auto& [id, item] : tracks) {
        ASSERT_LT(at, events.size());
        EXPECT_EQ(events[at].name, "TrackStarted");
        EXPECT_EQ(events[at].track, id);
        int workerReports = 0;
        // Ends on the track's finish or at the end of the list; the assertion after the loop tells
        // the two apart.
        for (++at; at < events.size() && events[at].name != "TrackFinished"; ++at) {
            EXPECT_TRUE(events[at].name == "Progress" || events[at].name == "Time")
                << events[at].name;
            EXPECT_NE(events[at].thread, mainThread) << events[at].name;
            ++workerReports;
        }
        ASSERT_LT(at, events.size());
        EXPECT_EQ(events[at].track, id);
        // This holds for the broken track as well, which fails on the worker and not before it.
        EXPECT_GE(workerReports, 2) << id;  // the end-of-track progress and time at least
        ++at;
    }
    // Only Finished is left, so no event lies outside a track.
    EXPECT_EQ(at, events.size() - 1);
    for (const Event& event : events) {
        if (event.name != "Progress" && event.name != "Time") {
            EXPECT_EQ(event.thread, mainThread) << event.name;
        }
    }
    // The failed track's second leaves the total; every other second is done.
    const Event* lastProgress = nullptr;
    for (const Event& event : events) {
        if (event.name == "Progress") lastProgress = &event;
    }
    ASSERT_TRUE(lastProgress);
    EXPECT_FLOAT_EQ(lastProgress->a, 3.0f);
    EXPECT_FLOAT_EQ(lastProgress->b, 3.0f);
}

TEST_F(EncodingQueueTest, CancellingDuringTheSecondTrackStopsAndKeepsTheFirstOutput) {
    // A manual-reset event, unset at first: once set it stays set, so each later check of it sees
    // the cancel.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(stop);
    // Atomic because the factory and the step hooks may run on a worker while the test's thread
    // waits in EncodeTracks.
    std::atomic<int> made{0};
    std::atomic<int> stepsAfterStop{0};
    queue->SetTranscoderFactory([&]() -> std::unique_ptr<ITrackTranscoder> {
        // Copied into the hook, so each transcoder keeps its own number while made goes on
        // counting.
        int index = ++made;
        return std::make_unique<test::SteppingTranscoder>(MakeEngineTrackTranscoder(),
                                                          [&, index](int step) {
                                                              if (index != 2) return;
                                                              // The cancel comes in the middle of track two, at
                                                              // step 3. A step numbered 4 or higher would mean
                                                              // that the conversion went on after it.
                                                              if (step == 3) {
                                                                  SetEvent(stop);
                                                              } else if (step > 3) {
                                                                  ++stepsAfterStop;
                                                              }
                                                          });
    });
    std::uintmax_t firstSize = 0;
    // Runs beside the fixture's own handler. The size is taken when track one finishes and
    // compared after the cancel, which must leave that file alone.
    queue->ConnectTrackFinished([&](const ZoTrackFinishedParam* result) {
        if (result->trackId == 1) firstSize = fs::file_size(Output("one"));
    });
    queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"one"}})},
                         {2, Clip("mkv_h264_2audio_sub", {{MetaType::Title, L"two"}})},
                         {3, Clip("avi_mpeg4_mp3", {{MetaType::Title, L"three"}})}},
                        stop, nullptr);
    // Closed only after the run, because the queue and the hooks use the handle until then.
    CloseHandle(stop);

    EXPECT_TRUE(finishedCanceled);
    // Two transcoders for three tracks: the third was never begun, and it has no result either.
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(stepsAfterStop.load(), 0);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].succeeded);
    EXPECT_FALSE(results[1].succeeded);
    EXPECT_EQ(results[1].message, L"Canceled by user");
    // The track's result says so; the log has no second line about it.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), L"Canceled by user"), 0);
    EXPECT_FALSE(fs::exists(Output("two")));
    EXPECT_FALSE(fs::exists(Output("three")));
    EXPECT_EQ(LeftoverTemporaries(out), std::vector<std::string>{});
    EXPECT_EQ(fs::file_size(Output("one")), firstSize);
    ExpectProbesAsThePreset(Output("one"));
}

// A Cancel that comes while a track is being finished (its encoders drained, its trailer written)
// leaves that track converted and starts no further one; the log still says the run was stopped.
TEST_F(EncodingQueueTest, ACancelWhileATrackIsFinishedEndsTheRunAndTheLogSaysSo) {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(stop);
    std::atomic<int> made{0};
    queue->SetTranscoderFactory([&]() -> std::unique_ptr<ITrackTranscoder> {
        ++made;
        // The step hook is idle here; the event is set from the second hook, so no conversion step
        // sees the cancel.
        return std::make_unique<test::SteppingTranscoder>(
            MakeEngineTrackTranscoder(), [](int) {}, [stop] { SetEvent(stop); });
    });
    // Turns the log line into an event. logs and events are separate lists with no common order,
    // and the check below needs the line's place among the events.
    queue->ConnectLog([this](const std::wstring& line) {
        if (line == L"Canceled by user") Record({"Canceled", {}, 0, 0, 0});
    });
    queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"one"}})},
                         {2, Clip("avi_mpeg4_mp3", {{MetaType::Title, L"two"}})}},
                        stop, nullptr);
    CloseHandle(stop);

    EXPECT_TRUE(finishedCanceled);
    EXPECT_EQ(made.load(), 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded) << results[0].message;
    EXPECT_FALSE(fs::exists(Output("two")));
    // Said once, after the track's result and before the run's end.
    std::vector<std::string> ending;
    for (const Event& event : events) {
        // Progress and Time are left out, as their number varies from run to run.
        if (event.name == "TrackFinished" || event.name == "Canceled" || event.name == "Finished")
            ending.push_back(event.name);
    }
    EXPECT_EQ(ending, (std::vector<std::string>{"TrackFinished", "Canceled", "Finished"}));
}

// One row of the table: the action, the answers waiting for the message box, and the outcome.
// replaced means that the first track succeeds and its file changes; canceled means that the run
// ends as cancelled with the stop event set by the queue.
struct IfExistCase {
    const char* label;
    DestinationIfExist action;
    std::deque<int> answers;
    bool replaced;
    const wchar_t* message;
    bool canceled;
};

TEST_F(EncodingQueueTest, AppliesTheIfExistsAction) {
    // The row without an answer makes the scripted box return 0, which must count as a no and
    // leave the file alone.
    const IfExistCase cases[] = {
        {"overwrite", DestinationOverwrite, {}, true, L"", false},
        {"skip", DestinationSkip, {}, false, L"Output file already exist, skipped", false},
        {"ask yes", DestinationAsk, {IDYES}, true, L"", false},
        {"ask no",
         DestinationAsk,
         {IDNO},
         false,
         L"Output file already exist, skipped by user permission",
         false},
        {"ask unanswered",
         DestinationAsk,
         {},
         false,
         L"Output file already exist, skipped by user permission",
         false},
        {"ask cancel", DestinationAsk, {IDCANCEL}, false, L"Canceled by user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        // A folder for each case, so that outputs of an earlier case cannot meet this one's.
        UseFolder(dir.path() / c.label);
        env.Get<IZoEncodingDestination>()->SetIfExist(c.action);
        env.ui->answers = c.answers;
        // Reset clears only the fixture's lists, so the questions of the previous case are dropped
        // here.
        env.ui->questions.clear();
        // Written after UseFolder, since Output follows the folder in force.
        WriteAll(Output("clip"), "old");
        // The second track has no settings records: it fails on its own and the run goes on.
        auto unset = MakeItem({{MetaType::Title, L"next"}, {MetaType::ItemPath, L"/nowhere.mp4"}});
        HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"clip"}})}, {2, unset}},
                            stop, nullptr);
        // A timeout of zero only looks at the state without waiting. The test never sets this
        // event, so a set one means that the queue passed the user's Cancel on through it.
        bool stopSet = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
        CloseHandle(stop);

        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0].succeeded, c.replaced);
        EXPECT_EQ(results[0].message, c.message);
        // The content decides: anything other than "old" counts as replaced.
        EXPECT_EQ(test::ReadFileBytes(Output("clip")) != "old", c.replaced);
        if (c.replaced) ExpectProbesAsThePreset(Output("clip"));
        EXPECT_EQ(finishedCanceled, c.canceled);
        EXPECT_EQ(stopSet, c.canceled);
        if (c.action == DestinationAsk) {
            ASSERT_EQ(env.ui->questions.size(), 1u);
            EXPECT_EQ(env.ui->questions[0], L"Destination file already exist:\n\n" +
                                                WideFromPath(Output("clip")) +
                                                L"\n\nOverwrite it?");
        }
        // Cancel ends the whole run, so the second track gets no result; a skipped or replaced
        // file lets it go on.
        if (c.canceled) {
            EXPECT_EQ(results.size(), 1u);
        } else {
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1].message, L"Could not init output format settings");
            EXPECT_FALSE(fs::exists(Output("next")));
        }
        EXPECT_EQ(LeftoverTemporaries(out), std::vector<std::string>{});
        if (!c.replaced) {
            // A track refused before converting reports its progress on the main thread, no time.
            std::vector<std::string> between;
            // Begins behind Started and the opening Progress and stops at the first finish, so the
            // second track's events stay out of the comparison.
            for (auto it = events.begin() + 2; it != events.end() && it->name != "TrackFinished";
                 ++it) {
                if (it->name == "TrackStarted") continue;
                between.push_back(it->name);
                EXPECT_EQ(it->thread, mainThread);
            }
            EXPECT_EQ(between, std::vector<std::string>{"Progress"});
        }
    }
}

TEST_F(EncodingQueueTest, NeverReplacesTheSourceItself) {
    // The output would land on the source: same folder, same name, the preset's own extension.
    fs::copy_file(test::Media::Get("mp4_h264_aac"), Output("clip"));
    // Kept for a comparison byte by byte, since the track below reads from the very path its title
    // leads to.
    const std::string original = test::ReadFileBytes(Output("clip"));
    for (DestinationIfExist action : {DestinationOverwrite, DestinationAsk}) {
        Reset();
        // The second pass must find number 1 free again. In the first pass there is nothing to
        // remove, which is no error.
        fs::remove(out / ("clip (1)." + preset.file.extension));
        env.Get<IZoEncodingDestination>()->SetIfExist(action);
        // A yes is waiting, yet no question may be asked: the output takes the next number instead
        // of offering to replace its own source.
        env.ui->answers = {IDYES};
        env.ui->questions.clear();
        queue->EncodeTracks({{1, Track(Output("clip"), {{MetaType::Title, L"clip"}})}}, nullptr,
                            nullptr);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].succeeded);
        EXPECT_EQ(test::ReadFileBytes(Output("clip")), original);
        EXPECT_TRUE(env.ui->questions.empty());
        ExpectProbesAsThePreset(out / ("clip (1)." + preset.file.extension));
    }
}

TEST_F(EncodingQueueTest, AddsTheFirstFreeNumber) {
    env.Get<IZoEncodingDestination>()->SetIfExist(DestinationAddNumber);
    // With the plain name and number 1 both taken, 2 is the first free number.
    WriteAll(Output("clip"), "old");
    WriteAll(Output("clip (1)"), "older");
    queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"clip"}})}}, nullptr,
                        nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded) << results[0].message;
    EXPECT_EQ(results[0].outputPath, WideFromPath(Output("clip (2)")));
    // The log names the new file without its folder, unlike the result's outputPath.
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        L"Output file already exist, name changed to clip (2)." +
                            Utf8ToWide(preset.file.extension)),
              logs.end());
    EXPECT_EQ(test::ReadFileBytes(Output("clip")), "old");
    EXPECT_EQ(test::ReadFileBytes(Output("clip (1)")), "older");
    ExpectProbesAsThePreset(Output("clip (2)"));
}

// Names that show nothing (a title of forbidden characters only, ".", "...") take the source's
// name instead of a hidden "<folder>/.ext"; and under Overwrite no track replaces what an earlier
// track of the same run wrote: it takes the next number. A later run overwrites as before.
TEST_F(EncodingQueueTest, NamesThatShowNothingTakeTheSourcesNameAndNoTrackReplacesAnEarlierOne) {
    env.Get<IZoEncodingDestination>()->SetIfExist(DestinationOverwrite);
    const fs::path source = dir.path() / "holiday.mp4";
    fs::copy_file(test::Media::Get("mp4_h264_aac"), source);
    // Without its extension this name is a single dot.
    const fs::path nameless = dir.path() / "..mp4";  // its own name shows nothing either
    fs::copy_file(test::Media::Get("mp4_h264_aac"), nameless);
    const fs::path slashed = dir.path() / "back\\slash.mp4";  // a plain character of its name
    fs::copy_file(test::Media::Get("mp4_h264_aac"), slashed);
    // Tracks 1 to 3 fall back to "holiday" and track 4 asks for it by title, so the four take the
    // plain name and then numbers 1 to 3. Track 5 keeps the backslash of its source's name. Track
    // 6 has no usable title and no usable source name, and fails.
    queue->EncodeTracks({{1, Track(source, {{MetaType::Title, L"???"}})},
                         {2, Track(source, {{MetaType::Title, L"."}})},
                         {3, Track(source, {{MetaType::Title, L"..."}})},
                         {4, Track(source, {{MetaType::Title, L"holiday"}})},
                         {5, Track(slashed, {{MetaType::Title, L"."}})},
                         {6, Track(nameless, {{MetaType::Title, L"*"}})}},
                        nullptr, nullptr);
    const std::string names[] = {"holiday", "holiday (1)", "holiday (2)", "holiday (3)",
                                 "back\\slash"};
    ASSERT_EQ(results.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(results[i].succeeded) << results[i].message;
        EXPECT_EQ(results[i].outputPath, WideFromPath(Output(names[i])));
    }
    EXPECT_FALSE(results[5].succeeded);
    EXPECT_EQ(results[5].message, L"Error generating output filename");
    std::vector<std::string> made;
    // Lists the folder itself, hidden files included, so an output nobody expected shows up too.
    // Both lists are sorted because a directory is read in no fixed order.
    for (const auto& entry : fs::directory_iterator(out))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    std::vector<std::string> expected;
    for (const std::string& name : names) expected.push_back(name + "." + preset.file.extension);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(made, expected);

    Reset();
    // A new run no longer protects what the previous one wrote: "holiday" is overwritten and no
    // "holiday (4)" appears.
    queue->EncodeTracks({{7, Track(source, {{MetaType::Title, L"holiday"}})}}, nullptr, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded) << results[0].message;
    EXPECT_EQ(results[0].outputPath, WideFromPath(Output("holiday")));
}

TEST_F(EncodingQueueTest, RefusesOutputFoldersItCannotMake) {
    // No folder can be made below a regular file, so "plain-file/sub" is bound to fail.
    fs::path file = dir.Write("plain-file", "x");
    UseFolder(dir.path() / "unused");
    // Set directly, because UseFolder would try to create the folder itself and throw.
    env.Get<IZoEncodingDestination>()->SetFolder(WideFromPath(file / "sub"));
    queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"clip"}})}}, nullptr,
                        nullptr);
    // Beside a source named by a relative path: the folder would depend on the current folder.
    env.Get<IZoEncodingDestination>()->SetFolderType(DestinationSourceFolder);
    auto relative = Clip("mp4_h264_aac", {{MetaType::Title, L"clip"}});
    relative->meta.Set(MetaType::ItemPath, L"relative.mp4");
    queue->EncodeTracks({{2, relative}}, nullptr, nullptr);
    // There is no Reset between the two runs, so one result of each is here.
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.message, L"Error creating output directory");
    }
    EXPECT_EQ(test::ReadFileBytes(file), "x");
}

// Stands for a disk that fills up while the trailer is written.
class FullDiskTranscoder final : public ITrackTranscoder {
public:
    bool OpenInput(const std::wstring&) override { return true; }
    bool OpenOutput(const std::wstring& path, const FfStreamVideo&, const FfStreamAudio&,
                    const std::string&) override {
        // Leaves a started file at the path it is given, so that the queue has something to clean
        // up.
        WriteAll(WideToUtf8(path), "partial");
        return true;
    }
    // Ends the conversion at once while the error code is still zero, so the failure first appears
    // in Finish.
    bool Step() override { return false; }
    void StopWhen(std::function<bool()>) override {}
    void Finish() override {
        // ENOSPC negated, the way FFmpeg hands on system errors.
        code_ = -28;
        text_ = "Error writing trailer: No space left on device";
    }
    int GetErrorCode() const override { return code_; }
    std::string GetErrorText() const override { return text_; }
    double GetProgressSeconds() const override { return 1; }

private:
    int code_ = 0;
    std::string text_;
};

// FFmpeg writes one line for every 64 KiB of a damaged stretch it skips: the log holds the first
// and, once the track ends, their count, also where opening the file read into the stretch before
// the conversion read on through it.
TEST_F(EncodingQueueTest, RepeatedFfmpegLinesAboutTheSourceAreWrittenOnceWithTheirCount) {
    const std::string clip = test::ReadFileBytes(test::Media::Get("ts_mpeg2_mp2"));
    // Rounded down to whole transport stream packets of 188 bytes, so the zeros go between two
    // packets: a size of 100000 gives 50000 / 188 = 265 packets, or byte 49820.
    const size_t middle = clip.size() / 2 / 188 * 188;
    const fs::path damaged = dir.Write(
        "damaged.ts", clip.substr(0, middle) + std::string(1 << 20, '\0') + clip.substr(middle));
    queue->EncodeTracks({{1, Track(damaged, {{MetaType::Title, L"damaged"}})}}, nullptr, nullptr);
    ASSERT_EQ(results.size(), 1u);

    const std::wstring line = L"Error: " + WideFromPath(damaged) +
                              L": max resync size reached, could not find sync byte";
    std::vector<std::wstring> resyncs;
    for (const std::wstring& logged : logs)
        if (logged.rfind(line, 0) == 0) resyncs.push_back(logged);
    // The first line stands as FFmpeg wrote it; the second begins the same and adds the count.
    ASSERT_EQ(resyncs.size(), 2u) << testing::PrintToString(resyncs);
    EXPECT_EQ(resyncs[0], line);
    // A mebibyte of zeros holds sixteen of FFmpeg's stretches.
    unsigned more = 0;
    // The result 1 means that a number was read after the repeated text; words behind the number
    // are not checked by it.
    EXPECT_EQ(std::swscanf(resyncs[1].c_str() + line.size(), L" (repeated %u more times)", &more),
              1)
        << resyncs[1];
    // 1048576 / 65536 gives 16 stretches. One is the line already written, which leaves at least
    // 15 repeats.
    EXPECT_GE(more, 15u) << resyncs[1];
}

// Pictures left out as they came faster than the output's rate are what any source whose rate
// rises gives: the log counts them as an ordinary line, not as an error.
TEST_F(EncodingQueueTest, PicturesLeftOutForTheOutputsRateAreCountedAsAnOrdinaryLine) {
    const fs::path rising = dir.path() / "rising.mkv";
    // Two seconds at 25 pictures a second are followed by 0.4 seconds at 75. That tail holds 30
    // pictures where an output of 25 a second has room for about 10. The ffmpeg program must be on
    // the path and have libx264.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=96x64:rate=25:duration=2 "
        "-f lavfi -i testsrc2=size=96x64:rate=75:duration=0.4 "
        "-filter_complex \"[0:v][1:v]concat=n=2:v=1[v]\" -map \"[v]\" -fps_mode vfr "
        "-c:v libx264 -preset ultrafast '" +
        rising.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    queue->EncodeTracks({{1, Track(rising, {{MetaType::Title, L"rising"}})}}, nullptr, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded) << results[0].message;
    // The line must begin with the path itself, so one logged with "Error: " in front would not be
    // counted.
    const std::wstring line = WideFromPath(rising) + L": pictures that came faster than the " +
                              L"output's 25 a second left out in all: ";
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [&](const std::wstring& logged) { return logged.rfind(line, 0) == 0; }),
              1)
        << testing::PrintToString(logs);
}

TEST_F(EncodingQueueTest, AWriteFailureKeepsTheTargetAndRemovesTheTemporaryFile) {
    env.Get<IZoEncodingDestination>()->SetIfExist(DestinationOverwrite);
    // Overwrite allows this file to be replaced, but only a finished conversion may do so. That it
    // still reads "old" afterwards shows that "partial" went to another path.
    WriteAll(Output("clip"), "old");
    queue->SetTranscoderFactory([] { return std::make_unique<FullDiskTranscoder>(); });
    queue->EncodeTracks({{1, Clip("mp4_h264_aac", {{MetaType::Title, L"clip"}})}}, nullptr,
                        nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].succeeded);
    EXPECT_EQ(results[0].message, L"Error writing trailer: No space left on device");
    EXPECT_EQ(test::ReadFileBytes(Output("clip")), "old");
    EXPECT_EQ(LeftoverTemporaries(out), std::vector<std::string>{});
}

TEST_F(EncodingQueueTest, AFullDiskFailsTheTrackAndKeepsTheTarget) {
    fs::path small = dir.path() / "small";
    fs::create_directories(small);
    // Mounting needs rights that a test run may lack; the test is then skipped and not failed.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    // Unmounts when the test is left, also through a fatal assertion, and before the fixture's
    // temporary folder is destroyed. The detaching form works even while a file there is still
    // open.
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    UseFolder(small);
    env.Get<IZoEncodingDestination>()->SetIfExist(DestinationOverwrite);
    WriteAll(Output("clip"), "old");
    // The same path as a real conversion, with the engine's own transcoder: 16 KiB is too little
    // for its output next to the old file.
    queue->EncodeTracks({{1, Clip("mkv_h264_2audio_sub", {{MetaType::Title, L"clip"}})}}, nullptr,
                        nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].succeeded);
    // Where the space runs out decides the wording, so any message will do.
    EXPECT_FALSE(results[0].message.empty());
    EXPECT_EQ(test::ReadFileBytes(Output("clip")), "old");
    EXPECT_EQ(LeftoverTemporaries(out), std::vector<std::string>{});
}

}  // namespace
