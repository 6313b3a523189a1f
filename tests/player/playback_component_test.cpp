// The playback component driven with players of the test's own: item order, errors, stops, polls
// and seeking; and the play-mode and volume components with their settings.

#include "platform/wide_path.h"
#include "player/player_wrapper.h"
#include "tests/player/playback_environment.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using test::PlaybackEnvironment;
using test::PumpUntil;

// A player without a medium: it reports what the test puts into its fields and records what the
// component asks of it. State changes take effect inside the call, so the component sees the
// result at once.
class FakePlayer final : public PlayerWrapper {
public:
    explicit FakePlayer(PlayerWrapperCb* callback) : PlayerWrapper(callback) {}
    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
    ZoPlayerState Play() override { return state = ZoPlayerState::Playing; }
    ZoPlayerState Pause() override { return state = ZoPlayerState::Paused; }
    // Records the fraction but leaves position alone. A test that needs the position to move sets
    // it itself.
    ZoPlayerState SetPosition(float fraction) override {
        seeks.push_back(fraction);
        return state;
    }
    float GetPosition(float* outDuration) override {
        *outDuration = duration;
        return position;
    }
    bool CanSeek() override { return true; }
    ZoPlayerState GetState() override { return state; }
    int QueryFlag() override { return 0; }
    // The step is recorded even when it is refused. The return value tells the component whether
    // the medium moved inside itself or whether the list has to move on.
    bool Navigate(int step) override {
        steps.push_back(step);
        return navigable;
    }
    // Lets a test report an end or an error in the way a real player would, through the callback
    // the component supplied.
    PlayerWrapperCb* Callback() { return callback_; }

    // A new player reads as playing before Play is called on it.
    ZoPlayerState state = ZoPlayerState::Playing;
    float position = 0.0f;
    float duration = 10.0f;
    std::vector<float> seeks;
    bool navigable = false;  // whether the medium has chapters to move through
    std::vector<int> steps;
};

// Plays every file item through a FakePlayer, of the kind of files that have no video.
struct FakeFactory {
    std::shared_ptr<FakePlayer> last;
    int made = 0;
    void Register(IZoPlayback& playback, int kind = kPlayerMediaNoVideo) {
        playback.RegisterPlayerFactory(
            [this](PlayerWrapperCb* callback, const std::shared_ptr<PlaylistItem>&, ULONG) {
                // Counts the players made. It is the one sign of a replay of the same item, whose
                // id does not change. The newest player replaces the last, so a test that still
                // needs the old one must hold its own pointer.
                ++made;
                last = std::make_shared<FakePlayer>(callback);
                return std::static_pointer_cast<PlayerWrapper>(last);
            },
            kind);
    }
};

// Writes the state, item, position and duration signals into one list, which keeps their order
// across kinds. The values worth comparing go into lists of their own; errors are kept apart and
// do not appear among the events.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::wstring> errors;
    std::vector<ULONG> started;
    std::vector<float> slow;
    std::vector<boost::signals2::scoped_connection> connections;
    void Connect(IZoPlayback& playback) {
        auto back = boost::signals2::at_back;
        connections.emplace_back(playback.ConnectStateChanged(
            [this](const ZoPlayerState& s) {
                // The state is recorded by its number, so the text in an expected list depends on
                // the order of the enumeration.
                events.push_back("state" + std::to_string(static_cast<int>(s)));
            },
            back));
        connections.emplace_back(playback.ConnectItemStarted(
            [this](const std::shared_ptr<PlaylistItem>&, const ULONG& id) {
                started.push_back(id);
                events.push_back("item" + std::to_string(id));
            },
            back));
        connections.emplace_back(playback.ConnectPositionChanged(
            [this](const float& s) {
                slow.push_back(s);
                events.push_back("slow");
            },
            back));
        connections.emplace_back(playback.ConnectPositionChangedFast(
            [this](const float&) { events.push_back("fast"); }, back));
        connections.emplace_back(playback.ConnectDurationChanged(
            [this](const float&) { events.push_back("duration"); }, back));
        connections.emplace_back(
            playback.ConnectError([this](const std::shared_ptr<PlaylistItem>&,
                                         std::wstring message) { errors.push_back(message); },
                                  back));
    }
};

class PlaybackComponentTest : public ::testing::Test {
protected:
    // The content is plain text, so such a file counts as having no video. That is the kind
    // FakeFactory serves by default.
    std::wstring MakeFile(const std::string& name) {
        env.dir.Write(name, "not media");
        return env.dir.Wide(name);
    }

    // The recorder is declared last and so destroyed first, which disconnects its slots before the
    // lists they write to and the environment go.
    PlaybackEnvironment env;
    FakeFactory factory;
    Recorder recorder;
};

TEST_F(PlaybackComponentTest, EndedItemsMoveOnByThePlayModeAndRestStoppedAfterTheLast) {
    auto playback = env.Playback();
    factory.Register(*playback);
    recorder.Connect(*playback);
    std::vector<PlaylistItemId> ids;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) ids.push_back(env.AddFile(MakeFile(name)));

    env.PlayItem(ids[0]);
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    ASSERT_EQ(env.CurrentId(), ids[0]);
    for (size_t i = 1; i < ids.size(); ++i) {
        // Each item gets a player of its own, so the callback has to be taken from factory.last
        // anew in every pass.
        factory.last->Callback()->OnPlaybackEnded(kPlaybackEndNext);
        ASSERT_TRUE(PumpUntil([&] { return env.CurrentId() == ids[i]; }));
    }
    // Repeat-one replays the same item; the previous action steps back.
    env.Navigate()->SetNavigation(Navigation::RepeatOne);
    // Under repeat-one the current id stays the same, so only the count of players can show that
    // the item was started again.
    const int made = factory.made;
    factory.last->Callback()->OnPlaybackEnded(kPlaybackEndNext);
    ASSERT_TRUE(PumpUntil([&] { return factory.made == made + 1 && env.CurrentId() == ids[2]; }));
    env.Navigate()->SetNavigation(
        Navigation::RepeatOne);  // the same mode again switches back to in order
    EXPECT_EQ(env.Navigate()->GetNavigation(), Navigation::InOrder);
    // The player may also ask for the item before: from the third item this leads back to the
    // second.
    factory.last->Callback()->OnPlaybackEnded(kPlaybackEndPrevious);
    ASSERT_TRUE(PumpUntil([&] { return env.CurrentId() == ids[1]; }));
    playback->PlayNext();
    // Checked without pumping: the command moves on within the call, while the ends reported by
    // the player are awaited with PumpUntil.
    ASSERT_EQ(env.CurrentId(), ids[2]);

    // In order there is nothing after the third item, so playback rests with no current item, and
    // running out is not reported as an error.
    factory.last->Callback()->OnPlaybackEnded(kPlaybackEndNext);
    ASSERT_TRUE(PumpUntil([&] { return playback->GetState() == ZoPlayerState::Stopped; }));
    EXPECT_EQ(env.CurrentId(), 0u);
    EXPECT_TRUE(recorder.errors.empty());
}

// Next, previous and restart move inside a medium that can, without leaving the item; a paused
// player plays on. One that cannot leaves it for the list's next item.
TEST_F(PlaybackComponentTest, CommandsMoveInsideTheMediumFirstAndAPausedPlayerPlaysOn) {
    auto playback = env.Playback();
    factory.Register(*playback);
    const PlaylistItemId first = env.AddFile(MakeFile("a.bin"));
    const PlaylistItemId second = env.AddFile(MakeFile("b.bin"));
    env.PlayItem(first);
    ASSERT_EQ(factory.made, 1);
    // Held separately because factory.last will point to the second item's player by the time this
    // one's steps are checked at the end.
    std::shared_ptr<FakePlayer> player = factory.last;
    player->navigable = true;
    // Member pointers let the three commands share one loop. The number is the step the player
    // must receive: 0 for next, 2 for previous, 1 for restart.
    const struct {
        void (IZoPlayback::*command)();
        int step;
    } cases[] = {
        {&IZoPlayback::PlayNext, 0}, {&IZoPlayback::PlayPrevious, 2}, {&IZoPlayback::Restart, 1}};
    for (const auto& c : cases) {
        // Each pass starts from a playing player, as the pass before has checked, so one toggle is
        // certain to pause it.
        playback->TogglePause();
        ASSERT_EQ(playback->GetState(), ZoPlayerState::Paused);
        ((*playback).*c.command)();
        EXPECT_EQ(player->steps, std::vector<int>{c.step});
        EXPECT_EQ(playback->GetState(), ZoPlayerState::Playing);
        // One player made and the same id mean that the item was never left.
        EXPECT_EQ(factory.made, 1);
        EXPECT_EQ(env.CurrentId(), first);
        player->steps.clear();
    }
    player->navigable = false;
    playback->PlayNext();
    // The medium is asked first, once, and refuses; only then does the list start the second item
    // with a new player.
    EXPECT_EQ(player->steps, std::vector<int>{0});
    EXPECT_EQ(factory.made, 2);
    EXPECT_EQ(env.CurrentId(), second);
}

TEST_F(PlaybackComponentTest, StopFiresItsSignalsInOrderOnlyWhenSomethingPlays) {
    auto playback = env.Playback();
    factory.Register(*playback);
    recorder.Connect(*playback);
    // Nothing has been played yet, so there is no change to report and the event list must stay
    // empty.
    playback->Stop();
    EXPECT_TRUE(recorder.events.empty());

    env.PlayItem(env.AddFile(MakeFile("a.bin")));
    recorder.events.clear();
    playback->Stop();
    // state2 is the stopped state and item0 the report of no item; the two position signals come
    // last. No duration signal is fired, although the duration now reads -1, the value for nothing
    // playing.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"state2", "item0", "slow", "fast"}));
    EXPECT_EQ(playback->GetDuration(), -1.0f);
}

TEST_F(PlaybackComponentTest, PollsReportChangesOnlyAndTheFirstReadingOfANewItemAlways) {
    auto playback = env.Playback();
    factory.Register(*playback);
    recorder.Connect(*playback);
    const PlaylistItemId id = env.AddFile(MakeFile("a.bin"));
    env.PlayItem(id);
    // The position can be set only after PlayItem, which makes the player. The poll then reads 3.0
    // along with the fake's default duration of 10.
    factory.last->position = 3.0f;
    ASSERT_TRUE(PumpUntil([&] { return !recorder.slow.empty(); }));
    EXPECT_EQ(recorder.slow.back(), 3.0f);
    EXPECT_EQ(playback->GetDuration(), 10.0f);
    EXPECT_EQ(playback->GetPosition(), 3.0f);

    // The next item starts where the last one was read: its reading is reported all the same.
    env.PlayItem(id);
    factory.last->position = 3.0f;
    // Cleared after the start, so that reports made while starting do not count. The wait then
    // needs exactly one report of 3.0, although that equals the last value read from the item
    // before.
    recorder.slow.clear();
    ASSERT_TRUE(PumpUntil(
        [&] { return std::count(recorder.slow.begin(), recorder.slow.end(), 3.0f) == 1; }));
}

TEST_F(PlaybackComponentTest, ErrorsNameTheItemShowForASecondThenTheNextItemPlays) {
    auto playback = env.Playback();
    factory.Register(*playback, kPlayerMediaVideo);  // serves no file of this test's kind
    recorder.Connect(*playback);
    const std::wstring exists = MakeFile("exists.bin");
    const std::wstring missing = env.dir.Wide("missing.bin");
    const PlaylistItemId first = env.AddFile(exists);
    env.AddFile(missing);
    // The path exists, but the item is of the DVD kind, so its failure must have the DVD text and
    // not the one about a decoder.
    env.AddFile(exists, kPlaylistItemDvd);
    // A pending error does not read as playing.
    env.PlayItem(first);
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Stopped);
    // The three items fail for different causes, and each failure leads to the next item without
    // help from the test.
    ASSERT_TRUE(PumpUntil([&] { return recorder.errors.size() == 3; }));
    EXPECT_EQ(recorder.errors,
              (std::vector<std::wstring>{L"Cannot find decoder for a file\r\n" + exists,
                                         L"Cannot find a file\r\n" + missing,
                                         L"Cannot open DVD\r\n" + exists}));
    ASSERT_TRUE(PumpUntil(
        [&] { return playback->GetState() == ZoPlayerState::Stopped && env.CurrentId() == 0; }));
}

TEST_F(PlaybackComponentTest, ARepeatingListWhoseEveryItemFailsRestsAfterTryingEachOnce) {
    // No player factory is registered in this test, so both items fail. Repeating the whole list
    // would then go round without end if the failures in a row were not limited to one per item.
    auto playback = env.Playback();
    recorder.Connect(*playback);
    env.Navigate()->SetNavigation(Navigation::RepeatAll);
    const PlaylistItemId first = env.AddFile(MakeFile("a.bin"));
    env.AddFile(MakeFile("b.bin"));
    env.PlayItem(first);
    // Moving on stops and starts the next item in one step, so a last report of no item means that
    // playback rested.
    ASSERT_TRUE(
        PumpUntil([&] { return recorder.errors.size() == 2 && recorder.started.back() == 0; }));
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Stopped);
}

TEST_F(PlaybackComponentTest, APlayerErrorReadsAsADecodingError) {
    auto playback = env.Playback();
    factory.Register(*playback);
    recorder.Connect(*playback);
    const std::wstring path = MakeFile("a.bin");
    env.PlayItem(env.AddFile(path));
    // Here the item did start and the player itself reports the failure, which gives a different
    // text from an item that no player could open.
    factory.last->Callback()->OnPlaybackError();
    ASSERT_TRUE(PumpUntil([&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(recorder.errors[0], L"Error at decoding\r\n" + path);
    playback->TogglePlayPause();  // a pending error is stopped
    EXPECT_EQ(env.CurrentId(), 0u);
}

TEST_F(PlaybackComponentTest, SeeksClampAndStepsKeepOffTheLastSecond) {
    auto playback = env.Playback();
    factory.Register(*playback);
    env.PlayItem(env.AddFile(MakeFile("a.bin")));
    // The reference stays valid because the factory keeps its last player and no further item is
    // started in this test.
    FakePlayer& player = *factory.last;
    playback->SetPosition(1.5f);
    playback->SetPosition(-1.0f);
    // (position, duration) -> the seek that a step forward and a step back make, -1 for none.
    const std::vector<std::tuple<float, float, float, float>> steps{
        {3.0f, 10.0f, 0.8f, 0.0f},    // back from 3 s reaches the start
        {8.5f, 10.0f, 0.9f, 0.35f},   // forward stops a second before the end
        {9.5f, 10.0f, -1.0f, -1.0f},  // within the last second nothing moves
        {0.2f, 1.0f, -1.0f, -1.0f},   // an item of a second or less does not step
    };
    // The fraction is held between 0 and 1: 1.5 arrives as 1 and -1 as 0, and both are still sent
    // to the player.
    EXPECT_EQ(player.seeks, (std::vector<float>{1.0f, 0.0f}));
    // A step is 5 seconds. From 3 s of 10, forward gives 8 s = 0.8 and back would give -2 s, held
    // to 0. From 8.5 s, forward would give 13.5 s and is held to 9 s = 0.9, while back gives 3.5 s
    // = 0.35. From 9.5 s, already past the 9 s limit, neither step seeks.
    for (const auto& [position, duration, forward, backward] : steps) {
        player.position = position;
        player.duration = duration;
        player.seeks.clear();
        playback->StepForward();
        // The fake does not move when it is sought, so the step back starts from the same position
        // as the step forward.
        playback->StepBackward();
        std::vector<float> expected;
        if (forward >= 0) expected.push_back(forward);
        if (backward >= 0) expected.push_back(backward);
        // Must hold before the loop below, which indexes both lists together; the position printed
        // names the failing row.
        ASSERT_EQ(player.seeks.size(), expected.size()) << position;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(player.seeks[i], expected[i], 1e-5) << position;
    }
}

TEST_F(PlaybackComponentTest, AVideoFileIsPlayedByTheVideoKindAndMarkedAsShowingVideo) {
    auto playback = env.Playback();
    factory.Register(*playback, kPlayerMediaVideo);
    // The kind is found from the file's content, so this needs a real clip even though the player
    // is a fake one.
    const PlaylistItemId id = env.AddFile(WideFromPath(test::Media::Get("mp4_h264_aac")));
    env.PlayItem(id);
    ASSERT_EQ(playback->GetState(), ZoPlayerState::Playing);
    EXPECT_TRUE(env.Playlists()->GetItemById(id)->HasTech("HasVideo"));
    // Pausing and resuming go through the player.
    playback->TogglePause();
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Paused);
    playback->Play();
    EXPECT_EQ(playback->GetState(), ZoPlayerState::Playing);
}

TEST(PlaybackSettingsTest, PlayModeTogglesAndLoadsOnlyKnownModes) {
    // (stored, set, expected mode after the set, expected writes)
    const std::vector<std::tuple<int, int, int, int>> cases{
        {3, 3, 0, 1}, {0, 0, 0, 0}, {2, 7, 0, 1}, {9, 1, 1, 1}, {-1, -1, 0, 0}, {4, 2, 2, 1},
    };
    // In the first row 3 is stored and set again, which switches back to 0 with one write. The
    // unknown mode 7 also becomes 0. A stored 9 loads as 0, so setting 1 is an ordinary change. A
    // stored -1 loads as 0, and setting -1 also means 0, so nothing changes and nothing is
    // written.
    for (const auto& [stored, set, expected, writes] : cases) {
        PlaybackEnvironment env;
        // The stored value goes in before the component is asked for, so that it is the value
        // loaded.
        env.settings->ints[L"Playback\\Navigate"] = stored;
        int fired = 0;
        auto navigate = env.Navigate();
        boost::signals2::scoped_connection c = navigate->ConnectNavigationChanged(
            [&](const Navigation&) { ++fired; }, boost::signals2::at_back);
        // As an unsigned number -1 becomes very large, so one comparison covers the values below 0
        // and those above 4.
        EXPECT_EQ(static_cast<int>(navigate->GetNavigation()),
                  (static_cast<unsigned>(stored) > 4 ? 0 : stored));
        navigate->SetNavigation(static_cast<Navigation>(set));
        EXPECT_EQ(static_cast<int>(navigate->GetNavigation()), expected) << stored << " " << set;
        EXPECT_EQ(fired, writes) << stored << " " << set;
        // Loading corrects the mode in memory only. Without a change the setting keeps its bad
        // value, as -1 does in the row that expects no writes.
        EXPECT_EQ(env.settings->ints[L"Playback\\Navigate"], writes ? expected : stored);
    }
}

TEST(PlaybackSettingsTest, VolumeIsClampedWhenLoadedAndSetAndWrittenBeforeItsSignal) {
    PlaybackEnvironment env;
    // A stored volume of 250 is held to 100 on loading, and any nonzero mute value, here 7, reads
    // as muted.
    env.settings->ints[L"Playback\\Volume"] = 250;
    env.settings->ints[L"Playback\\Mute"] = 7;
    auto volume = env.Volume();
    EXPECT_EQ(volume->GetVolume(), 100);
    EXPECT_TRUE(volume->GetMute());
    std::vector<int> seen;
    // The slot reads the setting instead of its argument, so it would record the old value if the
    // signal came before the write.
    boost::signals2::scoped_connection c = volume->ConnectVolumeChanged(
        [&](int) { seen.push_back(env.settings->ints[L"Playback\\Volume"]); },
        boost::signals2::at_back);
    volume->SetVolume(120);  // already 100: nothing
    volume->SetVolume(-3);
    volume->StepVolume(false);
    volume->SetVolume(98);
    volume->StepVolume(true);
    // -3 is held to 0 and reported; the step down from 0 changes nothing and is silent. 98 is
    // reported, and the step up from it is held to 100.
    EXPECT_EQ(seen, (std::vector<int>{0, 98, 100}));
    // The component is already muted from loading, so the first real change is the one to unmuted.
    // Muting again then stores 1, not the 7 found at the start.
    volume->SetMute(true);
    volume->SetMute(false);
    EXPECT_EQ(env.settings->ints[L"Playback\\Mute"], 0);
    volume->SetMute(true);
    EXPECT_EQ(env.settings->ints[L"Playback\\Mute"], 1);
}

}  // namespace
