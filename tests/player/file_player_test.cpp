// The file player and its graph stages playing generated clips headlessly through the build's
// filter libraries, driven through the playback component as the program drives it.

#include "app/text_convert.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "platform/wide_path.h"
#include "player/graph/ds_player_common.h"
#include "player/graph/ds_player_control.h"
#include "player/graph/ds_player_file.h"
#include "player/graph/ds_player_render_audio.h"
#include "player/graph/filter_dll_entry.h"
#include "player/graph/lav_filters.h"
#include "player/stream_menu.h"
#include "player/zo_playback_impl.h"
#include "tests/player/file_player_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A class id the class table does not hold, for the loader cases in which only the library path
// can supply the filter.
REELSMITH_GUID(CLSID_DsDummyRenderFilterForTest, 0x3F615F8E, 0x2E6F, 0x422A, 0x93, 0xC7, 0xF0, 0xA0,
               0xBF, 0x05, 0xBE, 0x07);

using test::FilePlayerEnvironment;
using test::PumpUntil;

// The graph of the player that plays now.
ComPtr<IFilterGraph2> PlayingGraph(FilePlayerEnvironment& env) {
    // The frame's owner is the player that shows in it now. With no owner, or with one that is not
    // a file player, the cast gives null and the caller gets an empty pointer.
    auto* owner = env.frame->Owner();
    auto* player = dynamic_cast<DshowPlayerWrapperFile*>(owner);
    if (!player) return {};
    return player->Graph();
}

// Lists the names in the graph's enumeration order. A null graph and a failed enumeration both
// give an empty list, so an empty result alone does not prove that a graph exists.
std::vector<std::wstring> FilterNames(IFilterGraph2* graph) {
    std::vector<std::wstring> names;
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.Out()))) return names;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Out(), nullptr) == S_OK) {
        FILTER_INFO info{};
        filter->QueryFilterInfo(&info);
        // QueryFilterInfo adds a reference to the graph it reports. Without this release each
        // listed filter would keep the graph alive after the player closes it.
        if (info.pGraph) info.pGraph->Release();
        names.push_back(info.achName);
    }
    return names;
}

// Collects the error texts for as long as it lives. The slot captures this, so the object must
// stay where it was built. The connection is declared after the messages and is therefore
// destroyed before them, so no late error can reach a destroyed list.
struct Errors {
    std::vector<std::wstring> messages;
    boost::signals2::scoped_connection connection;
    explicit Errors(IZoPlayback& playback)
        : connection(
              playback.ConnectError([this](const std::shared_ptr<PlaylistItem>&,
                                           std::wstring message) { messages.push_back(message); },
                                    boost::signals2::at_back)) {}
};

TEST(FilePlayerTest, AListOfThreeClipsPlaysToItsEndAndStops) {
    FilePlayerEnvironment env;
    auto playback = env.Playback();
    std::vector<PlaylistItemId> ids;
    // The three formats get the same extension, so the extension cannot be what tells the player
    // how to open them.
    for (const char* clip : {"mp4_h264_aac", "webm_vp8_vorbis", "avi_mpeg4_mp3"})
        ids.push_back(env.AddFile(env.PlaceClip(clip, std::string(clip) + ".media")));
    std::vector<ULONG> started;
    boost::signals2::scoped_connection c = playback->ConnectItemStarted(
        [&](const std::shared_ptr<PlaylistItem>&, const ULONG& id) { started.push_back(id); },
        boost::signals2::at_back);
    Errors errors(*playback);
    env.PlayItem(ids[0]);
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    // Stopped alone could also be seen before or between items. Only together with no current item
    // and one start of the last clip does it mean that the list has run out.
    ASSERT_TRUE(PumpUntil([&] {
        return playback->GetState() == ZoPlayerState::Stopped && env.CurrentId() == 0 &&
               std::count(started.begin(), started.end(), ids[2]) == 1;
    }));
    // Item reports with id 0 mean that no item is current. They are dropped here, so that what
    // remains is the order of the clips, each exactly once.
    std::vector<ULONG> played;
    for (ULONG id : started)
        if (id) played.push_back(id);
    EXPECT_EQ(played, std::vector<ULONG>(ids.begin(), ids.end()));
    // The frame was told the size of the last clip's picture.
    EXPECT_EQ(env.frame->GetVideoSize().cx, 176);
    EXPECT_TRUE(errors.messages.empty());
}

TEST(FilePlayerTest, PausesResumesSeeksAndAppliesTheVolumeToTheRenderer) {
    FilePlayerEnvironment env;
    auto playback = env.Playback();
    env.Volume()->SetVolume(50);
    // Thirty seconds: the clip is still playing when the test, however late it gets to run again,
    // looks for the position past the seek.
    env.PlayItem(env.AddFile(env.PlaceClip("mp4_h264_aac_30s", "long.mp4")));
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    auto audio = PlayingGraph(env).As<IBasicAudio>();
    ASSERT_TRUE(audio);
    long volume = 0;
    audio->get_Volume(&volume);
    // Half the level is 20 * log10(0.5) = -6.02 dB, given in hundredths of a decibel.
    EXPECT_EQ(volume, -602);
    env.Volume()->SetMute(true);
    audio->get_Volume(&volume);
    // Mute sends the renderer to its lowest level, -10000, without losing the component's own
    // volume setting. After the mute is lifted, level 100 reads as 0, which is no attenuation.
    EXPECT_EQ(volume, -10000);
    env.Volume()->SetMute(false);
    env.Volume()->SetVolume(100);
    audio->get_Volume(&volume);
    EXPECT_EQ(volume, 0);

    playback->TogglePause();
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Paused);
    // A seek while paused is read back at once.
    playback->SetPosition(0.5f);
    // The seek takes a fraction of the length: 0.5 of about 30 seconds is 15, hence the window
    // from 14.5 to 15.5. The wait is for the position and the duration to be read from the player.
    ASSERT_TRUE(PumpUntil(
        [&] { return playback->GetPosition() > 14.5f && playback->GetDuration() > 29.5f; }));
    EXPECT_LT(playback->GetPosition(), 15.5f);
    playback->TogglePause();
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Playing);
    // Passing 15.5 shows that playing goes on from the sought place; going on from where the pause
    // began would take many seconds to get here.
    ASSERT_TRUE(PumpUntil([&] { return playback->GetPosition() > 15.5f; }));
}

TEST(FilePlayerTest, TheStreamCommandSwitchesTheAudioOfATwoAudioFile) {
    FilePlayerEnvironment env;
    auto playback = env.Playback();
    env.PlayItem(env.AddFile(env.PlaceClip("mkv_h264_2audio_sub", "two.mkv")));
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    ComPtr<IFilterGraph2> graph = PlayingGraph(env);
    auto names = FilterNames(graph.Get());
    // The switcher has to be in the graph once; it is what lets two audio streams share one
    // renderer. The number of filters is printed if the count is wrong.
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Audio Switcher"), 1) << names.size();
    auto streams = ListStreams(graph.Get(), MEDIATYPE_Audio);
    ASSERT_EQ(streams.size(), 2u);
    // Nonzero flags mark the stream that is selected, which is the first one until a command
    // changes it.
    EXPECT_NE(streams[0].flags, 0u);
    EXPECT_EQ(streams[1].flags, 0u);
    // The command reaches the player through the component's host map, as a menu command would.
    LRESULT result = 0;
    // Audio commands count up from kAudioFirst, so adding 1 names the second stream. The return
    // value says whether the message was handled at all.
    ASSERT_TRUE(playback->GetImpl()->ProcessWindowMessage(nullptr, WM_COMMAND, kAudioFirst + 1, 0,
                                                          result, 0));
    // The list is a snapshot taken at the call, so it has to be read again to see the new
    // selection.
    streams = ListStreams(graph.Get(), MEDIATYPE_Audio);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].flags, 0u);
    EXPECT_NE(streams[1].flags, 0u);
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Playing);
}

TEST(FilePlayerTest, ACorruptFileShowsTheErrorTextAndTheNextTrackPlays) {
    FilePlayerEnvironment env;
    auto playback = env.Playback();
    Errors errors(*playback);
    // A video file whose data after the headers is garbage.
    const std::wstring corrupt = env.PlaceClip("mp4_h264_aac", "corrupt.mp4");
    {
        std::filesystem::path path = env.dir.path() / "corrupt.mp4";
        auto size = std::filesystem::file_size(path);
        // Cutting the file to 64 bytes and growing it back keeps those 64 bytes and fills the rest
        // with zeros. The length stays that of the real clip, so the file does not look truncated.
        std::filesystem::resize_file(path, 64);
        std::filesystem::resize_file(path, size);
    }
    const PlaylistItemId first = env.AddFile(corrupt);
    const PlaylistItemId second = env.AddFile(env.PlaceClip("webm_vp8_vorbis", "good.webm"));
    env.PlayItem(first);
    // Waits for the second item by its id, because the failed first item stays current while its
    // error is shown.
    ASSERT_TRUE(PumpUntil([&] {
        return env.CurrentId() == second && playback->GetState() == ZoPlayerState::Playing;
    }));
    // One failure gives one message: the cause, a line break and the full path. The good clip that
    // follows must add none.
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], L"Cannot find decoder for a file\r\n" + corrupt);
}

// The frame's window goes while a clip plays or rests paused (the main window is made anew): the
// graph closes, the component reports Stopped at once, and Play starts the track again.
TEST(FilePlayerTest, APlayerWhoseFrameGoesReportsStoppedAndPlayStartsItAgain) {
    FilePlayerEnvironment env;
    auto playback = env.Playback();
    std::vector<ZoPlayerState> states;
    boost::signals2::scoped_connection c = playback->ConnectStateChanged(
        [&](const ZoPlayerState& state) { states.push_back(state); }, boost::signals2::at_back);
    const PlaylistItemId id = env.AddFile(env.PlaceClip("mp4_h264_aac_30s", "long.mp4"));
    // Both passes use the same item and environment. The first ends with Stop, so the second
    // starts from rest as well.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        env.PlayItem(id);
        ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
        if (paused) playback->TogglePause();
        // Forgets the reports of starting and pausing, so that the comparison below sees only what
        // losing the frame causes.
        states.clear();
        env.frame->DropOwner();
        // Nothing is pumped between the drop and this check, so the report must come from within
        // the drop itself. A second Stopped would fail the comparison too.
        EXPECT_EQ(states, std::vector<ZoPlayerState>{ZoPlayerState::Stopped});
        EXPECT_EQ(playback->GetState(), ZoPlayerState::Stopped);

        playback->Play();
        EXPECT_EQ(playback->GetState(), ZoPlayerState::Playing);
        EXPECT_EQ(env.CurrentId(), id);
        // The graph is reached through the frame's owner, so finding one shows that a player has
        // taken the frame again and not only that the state reads Playing.
        EXPECT_TRUE(PlayingGraph(env));
        // The player's own release when stopped reports nothing of its own: one Stopped.
        states.clear();
        playback->Stop();
        EXPECT_EQ(states, std::vector<ZoPlayerState>{ZoPlayerState::Stopped});
    }
}

TEST(FilePlayerTest, CompanionAudioIsTakenByItsExactNameOnly) {
    FilePlayerEnvironment env;
    const std::wstring film = env.PlaceClip("mp4_h264_aac", "film.mp4");
    env.PlaceClip("mp3_audio", "film.eng.mp3");
    env.PlaceClip("m4a_aac", "film.m4a");
    env.PlaceClip("mp3_audio", "film2.mp3");
    env.PlaceClip("mp3_audio", "filmx.mp3");
    env.PlaceClip("webm_vp8_vorbis", "film.webm");  // has video: not a companion
    std::filesystem::create_directory(env.dir.path() / "film.dir");
    // The search by name wants the film's stem followed by a dot. film.eng.mp3 fits, while
    // film2.mp3 and filmx.mp3 merely begin with the same letters. The film itself and the folder
    // film.dir are left out, and film.webm stays in because its streams are not looked at yet.
    auto candidates = DsPlayerFile::CompanionCandidates(film);
    // Cuts each path down to its file name, so that the comparison does not depend on the
    // temporary folder.
    for (auto& c : candidates) c = c.substr(c.rfind(L'/') + 1);
    EXPECT_EQ(candidates, (std::vector<std::wstring>{L"film.eng.mp3", L"film.m4a", L"film.webm"}));
    // The real probe keeps the audio-only files; the wait here only guards against a hang, since
    // on a loaded machine three probes may outlast the bound that playing uses.
    auto found = DsPlayerFile::FindCompanionAudio(film, std::chrono::seconds(60));
    for (auto& c : found) c = c.substr(c.rfind(L'/') + 1);
    // The probe has removed film.webm, whose name fits but which has a picture, and has kept the
    // order of the candidates.
    EXPECT_EQ(found, (std::vector<std::wstring>{L"film.eng.mp3", L"film.m4a"}));

    // Playing adds the companions its bounded search confirmed: the film's own audio and at most
    // those two.
    auto playback = env.Playback();
    env.PlayItem(env.AddFile(film));
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    const size_t streams = ListStreams(PlayingGraph(env).Get(), MEDIATYPE_Audio).size();
    EXPECT_GE(streams, 1u);
    EXPECT_LE(streams, 3u);
}

TEST(FilePlayerTest, ACompanionWhoseProbeNeverAnswersIsLeftOutWithoutHoldingPlay) {
    test::TempDir dir;
    for (const char* name : {"film.mp4", "film.eng.mp3", "film.fr.mp3", "film.m4a"})
        std::ofstream(dir.path() / name) << "x";
    // The French file's probe hangs until the test lets it go, as on a share that stopped
    // answering; it never looks at giveUp.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        // The test sets open to let the hanging probe go, and the probe sets left on its way out.
        // Both are read and written under the mutex, and one condition variable serves both
        // directions.
        bool open = false;
        bool left = false;
    };
    // The gate is shared with the probe by value. The search may return while a probe still hangs,
    // so the probe's own copy must keep the mutex and the condition alive.
    auto gate = std::make_shared<Gate>();
    auto probe = [gate](const std::wstring& candidate, const std::function<bool()>&) {
        if (candidate.ends_with(L"film.fr.mp3")) {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] { return gate->open; });
            gate->left = true;
            gate->changed.notify_all();
            // The hanging probe would say yes in the end. Its file is still missing from the
            // result, because the answer comes after the search has returned.
            return true;
        }
        // With this rule film.eng.mp3 is accepted and film.m4a refused, both at once, so only the
        // French file keeps the search waiting.
        return candidate.ends_with(L".mp3");
    };
    // The gate is still closed when this call returns, so its return already proves that the
    // search gave up on the probe. The answer it did receive must not be lost with the one it did
    // not.
    const auto found = DsPlayerFile::FindCompanionAudio(WideFromPath(dir.path() / "film.mp4"),
                                                        DsPlayerFile::kCompanionSearchWait, probe);
    EXPECT_EQ(found, (std::vector<std::wstring>{WideFromPath(dir.path() / "film.eng.mp3")}));

    // Waiting on the condition gives up the mutex, which lets the probe wake, set left and go. The
    // test ends only after that, so no thread is still held at the gate.
    std::unique_lock lock(gate->mutex);
    gate->open = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->left; });
}

TEST(FilePlayerTest, WithTheCompanionInstalledItsFiltersAreLoadedFromItsFolder) {
    FilePlayerEnvironment env;
    // Before the companion is installed there is no folder to look in, and the lookup gives an
    // empty path.
    EXPECT_EQ(LavLibraryPath(kVideoDecoderLibrary), L"");
    env.InstallCompanion();
    const std::wstring companionDecoder = LavLibraryPath(kVideoDecoderLibrary);
    EXPECT_EQ(companionDecoder, WideFromPath(env.dir.path() / "companion" / "lav" / "LAVVideo.so"));
    // With the class not registered, the decoder comes from the companion's own file.
    CoRevokeClass(CLSID_LAVVideo);
    // The class id and the path are filled in before DetectMode, which chooses from them;
    // CreateFilter then follows the mode chosen.
    FilterDllEntry own;
    own.clsid = CLSID_LAVVideo;
    own.libraryPath = companionDecoder;
    own.DetectMode();
    EXPECT_EQ(own.mode, kFilterFromLibrary);
    ComPtr<IBaseFilter> decoder;
    EXPECT_EQ(own.CreateFilter(decoder.Out()), S_OK);
    // Puts back the class revoked above, so that the playback below finds a complete class table
    // again.
    RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER));
    auto playback = env.Playback();
    env.PlayItem(env.AddFile(env.PlaceClip("ogv_theora_vorbis", "clip.ogv")));
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    ASSERT_TRUE(PumpUntil([&] { return playback->GetState() == ZoPlayerState::Stopped; }));
}

// Goes through the four combinations of registered or not and library present or not. Library
// only: loaded from the file. Neither: refused. Both: the registered one first and the file as the
// fallback, as their versions are equal. Registered only: the class table.
TEST(FilterLoaderTest, TheNewerOfTheOwnAndTheRegisteredLibraryIsPreferred) {
    FilePlayerEnvironment env;
    const std::wstring built = Utf8ToWide(REELSMITH_BUILD_FOLDER) + L"/" + kVideoDecoderLibrary;
    // The build's libraries serve the class table, so a stand-alone class id is registered only
    // when the test names it.
    FilterDllEntry own;
    own.clsid = CLSID_DsDummyRenderFilterForTest;
    own.libraryPath = built;
    own.DetectMode();
    EXPECT_EQ(own.mode, kFilterFromLibrary);
    FilterDllEntry none;
    none.clsid = CLSID_DsDummyRenderFilterForTest;
    none.libraryPath = env.dir.Wide("missing.so");
    none.DetectMode();
    EXPECT_EQ(none.mode, kFilterRefused);
    IBaseFilter* filter = nullptr;
    // A refused entry fails with a code of its own and yields no filter, so a caller can go on to
    // another decoder.
    EXPECT_EQ(none.CreateFilter(&filter), E_NOINTERFACE);
    FilterDllEntry both;
    both.clsid = CLSID_LAVVideo;
    // This is the same build's library that the environment registered, which makes the two
    // versions equal.
    both.libraryPath = built;
    both.DetectMode();
    EXPECT_EQ(both.mode, kFilterRegisteredThenLibrary);  // equal versions: the registered one
    ComPtr<IBaseFilter> decoder;
    ASSERT_EQ(both.CreateFilter(decoder.Out()), S_OK);
    FilterDllEntry registered;
    registered.clsid = CLSID_LAVVideo;
    registered.libraryPath = env.dir.Wide("missing.so");
    registered.DetectMode();
    EXPECT_EQ(registered.mode, kFilterRegistered);
}

TEST(GraphStagesTest, AChainOpensOnceAndFailsWhereNoStageBuilds) {
    FilePlayerEnvironment env;
    // The innermost stage alone can open a graph but builds nothing, hence E_NOTIMPL. The failed
    // attempt still counts as an open: a second one gives E_UNEXPECTED until Close resets the
    // chain.
    auto common = std::make_shared<DsPlayerCommon>(L"");
    EXPECT_EQ(common->Open(L"/nothing"), E_NOTIMPL);
    EXPECT_EQ(common->Open(L"/nothing"), E_UNEXPECTED);
    common->Close();
    EXPECT_EQ(common->Open(L"/nothing"), E_NOTIMPL);

    // An unsupported scheme stops before any filter is added.
    auto control = std::make_shared<DsPlayerControl>(new DsPlayerFile(new DsPlayerCommon(L"")),
                                                     env.frame->GetWindow());
    EXPECT_EQ(control->Open(L"http://example.invalid/clip.mp4"), E_NOINTERFACE);
    // An empty list also results when there is no graph, so this holds whether or not one was made
    // before the refusal.
    EXPECT_TRUE(FilterNames(control->Graph().Get()).empty());
    control->Close();
}

TEST(GraphStagesTest, TheBuiltGraphIsWrittenToTheUsersOwnFolderWithNoFilterLeftUnconnected) {
    FilePlayerEnvironment env;
    const std::wstring dump = DsPlayerCommon::DefaultDumpPath();
    // The user's own folder resolves to the environment's temporary one, so the dump is removed
    // with it and never lands in a real profile.
    EXPECT_EQ(dump, env.dir.Wide("video.grf"));
    auto playback = env.Playback();
    env.PlayItem(env.AddFile(env.PlaceClip("mp4_h264_aac", "clip.mp4")));
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    // The file is checked without pumping, so it must be written by the time the player reports
    // Playing.
    EXPECT_TRUE(std::filesystem::is_regular_file(env.dir.path() / "video.grf"));
    ComPtr<IEnumFilters> filters;
    ASSERT_EQ(PlayingGraph(env)->EnumFilters(filters.Out()), S_OK);
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Out(), nullptr) == S_OK) {
        int connectedInputs = 0;
        int connectedOutputs = 0;
        // The null arguments leave out the pin counts that are not wanted here.
        CountFilterPins(filter.Get(), nullptr, nullptr, &connectedInputs, &connectedOutputs);
        // The two counts are added because a source has no inputs and a renderer no outputs; one
        // connection on either side is enough.
        EXPECT_GT(connectedInputs + connectedOutputs, 0);
    }
}

TEST(GraphStagesTest, VolumeLevelsMapToTheRenderersHundredthsOfADecibel) {
    // The level is a percentage turned into 100 * 20 * log10(level / 100): 50 gives -602 and 1
    // gives -4000. Zero has no logarithm and takes the floor of -10000, and 250 is held to full
    // volume.
    const std::vector<std::pair<int, long>> cases{
        {100, 0}, {50, -602}, {1, -4000}, {0, -10000}, {250, 0}};
    for (const auto& [level, expected] : cases)
        EXPECT_EQ(DsPlayerRenderAudio::VolumeToHundredthsOfDecibel(level), expected);
}

}  // namespace
