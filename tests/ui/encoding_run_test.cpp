/*
 * Drives EncodingRun against a queue that converts nothing, to check which tracks it hands over
 * and how a run ends. The fixture puts that queue and a scripted user interface into the registry
 * each run is given. Start calls the queue, whose hook runs test code while the run is still under
 * way; results and recorded calls are compared afterwards.
 */
#include "ui/encoding/encoding_run.h"

#include "platform/message_box_codes.h"
#include "platform/win_sync.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "tests/playlist/encoding_environment.h"
#include "tests/playlist/manager_environment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A queue that records what it was given and runs the test's hook in place of converting.
class HookQueue final : public ZoEncodingMgrEmpty {
public:
    // The ids are stored in the order received before the hook runs, and replace those of an
    // earlier call.
    void EncodeTracks(const ZoEncodingTrackList& tracks, HANDLE stopEvent, HWND) override {
        ++runs;
        given.clear();
        for (const auto& track : tracks) given.push_back(track.first);
        if (during) during(stopEvent);
    }

    int runs = 0;
    std::vector<unsigned long> given;
    std::function<void(HANDLE)> during;
};

class EncodingRunTest : public ::testing::Test {
protected:
    EncodingRunTest() {
        env.registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
        env.registry.RegisterInstance("ZoUiMgr", AsRegistered<IZoUiMgr>(ui), "");
        mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
        first = mgr->AddItem(std::make_shared<PlaylistItem>(), 1);
        second = mgr->AddItem(std::make_shared<PlaylistItem>(), 1);
    }

    test::ManagerEnvironment env;
    std::shared_ptr<HookQueue> queue = std::make_shared<HookQueue>();
    std::shared_ptr<test::ScriptedUiMgr> ui = std::make_shared<test::ScriptedUiMgr>();
    std::shared_ptr<IZoPlaylistMgr> mgr;
    PlaylistItemId first = 0;
    PlaylistItemId second = 0;
};

TEST_F(EncodingRunTest, RunsTheTracksStillThereAndEndsFinished) {
    // No playlist item has the id 999, so it is dropped, and the other two keep the order given
    // here.
    EncodingRun run(&env.registry, {second, 999, first});
    bool runningInside = false;
    queue->during = [&](HANDLE stop) {
        runningInside = run.IsRunning();
        EXPECT_NE(stop, nullptr);
        // A second start while the run is under way is ignored.
        EXPECT_EQ(run.Start(nullptr), EncodingRun::Result::NotStarted);
    };
    EXPECT_EQ(run.Start(nullptr), EncodingRun::Result::Finished);
    EXPECT_TRUE(runningInside);
    EXPECT_EQ(queue->runs, 1);
    EXPECT_EQ(queue->given, (std::vector<unsigned long>{second, first}));
    EXPECT_EQ(run.TrackCount(), 2);
    EXPECT_FALSE(run.IsRunning());
    // Cancel without a run asks nothing.
    run.Cancel(nullptr);
    EXPECT_TRUE(ui->questions.empty());
}

TEST_F(EncodingRunTest, CancelAsksFirstAndOnlyYesStopsTheRun) {
    EncodingRun run(&env.registry, {first, second});
    // The answers are used in turn: No for the first Cancel, Yes for the second.
    ui->answers = {IDNO, IDYES};
    // Starts as true so that the check below fails if the hook never runs.
    bool setAfterNo = true;
    queue->during = [&](HANDLE stop) {
        run.Cancel(nullptr);
        // A timeout of 0 only polls the event, so the hook goes on at once when it is not set.
        setAfterNo = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
        run.Cancel(nullptr);
    };
    EXPECT_EQ(run.Start(nullptr), EncodingRun::Result::Cancelled);
    EXPECT_FALSE(setAfterNo);
    ASSERT_EQ(ui->questions.size(), 2u);
    EXPECT_EQ(ui->questions[0], L"Encoding is in progress. Are you sure you want to cancel it?");
}

TEST_F(EncodingRunTest, NoTrackLeftStartsNothing) {
    // No item has this id, so no track remains and the queue is not called.
    EncodingRun run(&env.registry, {777});
    EXPECT_EQ(run.Start(nullptr), EncodingRun::Result::NotStarted);
    EXPECT_EQ(queue->runs, 0);
    EXPECT_FALSE(run.IsRunning());
}

}  // namespace
