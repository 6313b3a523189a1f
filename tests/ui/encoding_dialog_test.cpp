/*
 * Runs the encoding dialog through RunEncodingDialog, with recording components in the registry
 * for the queue, the skin manager and the taskbar. The call blocks while the dialog is open, so a
 * test does its work in HookQueue's hook, which is called in the middle of the run with the stop
 * event and the dialog. The return value tells how it ended: 1 finished, 2 cancelled, 0 no track
 * to convert, -1 no skin manager, or whatever a skin's own dialog answered.
 */
#include "ui/encoding/encoding_logic.h"

#include "app/i_zo_win7_specific.h"
#include "platform/current_app_module.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/resource_module.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/wait_pumping_messages.h"
#include "resources/program_resources.h"
#include "tests/playlist/encoding_environment.h"
#include "tests/playlist/manager_environment.h"
#include "tests/playlist/signalling_queue.h"
#include "tests/support/real_input.h"
#include "ui/encoding/c_encoding_dlg.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// A queue with real signals that runs the test's hook, with the dialog as owner, in place of
// converting.
class HookQueue final : public test::SignallingQueue {
public:
    // Counts the run before calling the hook, so the hook sees runs as 1 in the first run. The
    // zero timeout only polls the stop event: finished gets true if the event is set by the time
    // the hook returns.
    void EncodeTracks(const ZoEncodingTrackList& tracks, HANDLE stopEvent, HWND owner) override {
        ++runs;
        given = static_cast<int>(tracks.size());
        started();
        if (during) during(stopEvent, owner);
        finished(WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0);
    }

    int runs = 0;
    int given = 0;
    // Gets the stop event and the dialog. Left empty, the run ends at once.
    std::function<void(HANDLE, HWND)> during;
};

class RecordingTaskbar final : public ZoWin7SpecificEmpty {
public:
    int SetMainWindow(HWND w) override {
        window = w;
        return 0;
    }
    void SetProgressState(TaskbarProgressState s) override { state = s; }
    void SetProgressValue(std::uint64_t d, std::uint64_t t) override {
        done = d;
        total = t;
    }

    // Starts as a non-null marker, and the state as Normal, so the null window and the None state
    // expected at the end can only come from calls the dialog made.
    HWND window = reinterpret_cast<HWND>(1);
    TaskbarProgressState state = TaskbarProgressNormal;
    std::uint64_t done = 0, total = 0;
};

// Text beyond 127 characters is cut off, as the buffer needs room for the terminator.
std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

class EncodingDialogTest : public ::testing::Test {
protected:
    EncodingDialogTest() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module);
        // The shared pointers in the fixture keep these components alive, so a test can take one
        // away by resetting its pointer.
        env.registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
        env.registry.RegisterInstance("ZoUiMgr", AsRegistered<IZoUiMgr>(ui), "");
        env.registry.RegisterInstance("ZoWin7Specific", AsRegistered<IZoWin7Specific>(taskbar), "");
        mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
        for (auto& id : ids) id = mgr->AddItem(std::make_shared<PlaylistItem>(), 1);
    }
    // Clears the global pointer before the module member it points to is destroyed.
    ~EncodingDialogTest() override { SetAppModule(nullptr); }

    CAppModule module;
    test::ManagerEnvironment env;
    std::shared_ptr<HookQueue> queue = std::make_shared<HookQueue>();
    std::shared_ptr<test::ScriptedUiMgr> ui = std::make_shared<test::ScriptedUiMgr>();
    std::shared_ptr<RecordingTaskbar> taskbar = std::make_shared<RecordingTaskbar>();
    std::shared_ptr<IZoPlaylistMgr> mgr;
    PlaylistItemId ids[3] = {};
};

TEST_F(EncodingDialogTest, ShowsTheStoredFiguresAndEndsFinished) {
    struct Seen {
        std::wstring count, times;
        LRESULT bar = -1;
        TaskbarProgressState state{};
    } unknown, known;
    bool ownerIsDialog = false;
    queue->during = [&](HANDLE, HWND dialog) {
        // The log link with its caption proves that the owner handed to the queue is the encoding
        // dialog itself.
        ownerIsDialog = dialog && ItemText(dialog, CEncodingDlg::kLogLink) == L"Log";
        // Nothing known yet: the first of three tracks is in work, no total, no estimate.
        SendMessageW(dialog, WM_TIMER, EncodingLogic::kTimerId, 0);
        unknown = {ItemText(dialog, CEncodingDlg::kCountText),
                   ItemText(dialog, CEncodingDlg::kTimeText),
                   SendDlgItemMessageW(dialog, CEncodingDlg::kProgressBar, PBM_GETPOS, 0, 0),
                   taskbar->state};

        ZoTrackFinishedParam result;
        queue->trackFinished(&result);
        queue->progress(5.0f, 12.0f);
        queue->time(3725.4f, 61.6f);
        // The figures reach the controls on the dialog's timer message; sending it directly avoids
        // waiting for the real timer.
        SendMessageW(dialog, WM_TIMER, EncodingLogic::kTimerId, 0);
        known = {ItemText(dialog, CEncodingDlg::kCountText),
                 ItemText(dialog, CEncodingDlg::kTimeText),
                 SendDlgItemMessageW(dialog, CEncodingDlg::kProgressBar, PBM_GETPOS, 0, 0),
                 taskbar->state};
    };
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[0], ids[1], ids[2]}, nullptr), 1);
    EXPECT_TRUE(ownerIsDialog);
    EXPECT_EQ(queue->given, 3);

    EXPECT_EQ(unknown.count, L"0 / 3");
    EXPECT_EQ(unknown.times, L"Time elapsed / remained: 00:00 / -");
    EXPECT_EQ(unknown.bar, 0);
    EXPECT_EQ(unknown.state, TaskbarProgressIndeterminate);

    // 5 of 12 is 41.67 percent, shown as 41.7. The bar counts in ten-thousandths and drops the
    // fraction, giving 4166.
    EXPECT_EQ(known.count, L"1 / 3\n41.7%");
    // 3725.4 seconds are 1 hour, 2 minutes and 5 seconds; 61.6 round up to 62, shown as 01:02. The
    // hours appear only when there are some.
    EXPECT_EQ(known.times, L"Time elapsed / remained: 01:02:05 / 01:02");
    EXPECT_EQ(known.bar, 4166);
    EXPECT_EQ(taskbar->done, 5u);
    EXPECT_EQ(taskbar->total, 12u);

    // After the dialog the taskbar button shows nothing and has no window.
    EXPECT_EQ(taskbar->state, TaskbarProgressNone);
    EXPECT_EQ(taskbar->window, nullptr);
}

TEST_F(EncodingDialogTest, CancelAsksAndOnlyYesEndsWithTwo) {
    ui->answers = {IDNO, IDYES};
    // Starts as true so that the check below fails if the hook never runs.
    bool stoppedAfterNo = true;
    queue->during = [&](HANDLE stop, HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        // SendMessageW returns after the question has been answered, so the event can be polled
        // straight away: No must have left it unset.
        stoppedAfterNo = WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[1]}, nullptr), 2);
    EXPECT_FALSE(stoppedAfterNo);
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(ui->questions.size(), 2u);
    EXPECT_EQ(ui->questions[0], L"Encoding is in progress. Are you sure you want to cancel it?");
}

TEST_F(EncodingDialogTest, ARealClickOnCancelAndEscapeCancelTheRunOverADisabledMainWindow) {
    HWND main = CreateWindowExW(0, L"STATIC", L"Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10,
                                600, 400, nullptr, nullptr, nullptr, nullptr);
    ui->answers = {IDYES, IDYES};
    struct Seen {
        bool mainDisabled = false;
        bool dialogEnabled = false;
        bool timedOut = false;
    };
    std::vector<Seen> seen;
    queue->during = [&](HANDLE stop, HWND dialog) {
        Seen now;
        now.mainDisabled = !IsWindowEnabled(main);
        QWidget* cancel = qtview::WidgetOf(GetDlgItem(dialog, IDCANCEL));
        now.dialogEnabled = cancel && cancel->isEnabled() && qtview::WidgetOf(dialog)->isEnabled();
        // The user acts once the queue waits, as the real queue does, keeping the messages flowing.
        QTimer act, guard;
        act.setSingleShot(true);
        QObject::connect(&act, &QTimer::timeout, [&, dialog, cancel] {
            // The queue counts over both dialogs, so the first run gets the click and the second
            // the Escape key.
            if (queue->runs == 1) test::Click(cancel);
            else test::PressKey(qtview::WidgetOf(dialog), Qt::Key_Escape);
        });
        // Ends the wait if the click or key never takes effect. Setting the event also makes the
        // dialog return 2, so only timedOut tells this from a real cancel.
        QObject::connect(&guard, &QTimer::timeout, [&, stop] {
            now.timedOut = true;
            SetEvent(stop);
        });
        // Fires once messages are pumped, which is inside the wait below. Both timers are locals
        // and die with the hook, so none fires into a later run.
        act.start(0);
        guard.start(std::chrono::minutes(1));
        WaitPumpingMessages(stop);
        // Copied after the wait, when timedOut has its final value.
        seen.push_back(now);
    };
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[0]}, main), 2);
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[1]}, main), 2);

    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& run : seen) {
        EXPECT_TRUE(run.mainDisabled);
        EXPECT_TRUE(run.dialogEnabled);
        EXPECT_FALSE(run.timedOut);
    }
    // Each asked first.
    EXPECT_EQ(ui->questions.size(), 2u);
    EXPECT_TRUE(IsWindowEnabled(main));
    DestroyWindow(main);
}

TEST_F(EncodingDialogTest, TheRegisteredSkinIsAskedForItsIdAndWithoutOneNothingShows) {
    // A skin's own dialog stands, whatever it answers; the program's dialog is not made.
    ui->modalResult = 7;
    // The skin's answer is passed through unchanged; 7 is none of the program's own results, so it
    // can't be mistaken for one.
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[0]}, nullptr), 7);
    EXPECT_EQ(ui->modalIds, std::vector<UINT>{0});
    EXPECT_EQ(queue->runs, 0);

    // The skin manager gone (the registry only watches it): no dialog, no run.
    ui.reset();
    EXPECT_EQ(RunEncodingDialog(&env.registry, {ids[0]}, nullptr), -1);
    EXPECT_EQ(queue->runs, 0);
}

// The id belongs to no track in the list, so nothing is left to convert and the result is 0,
// distinct from the -1 for a missing skin manager.
TEST_F(EncodingDialogTest, NoTrackLeftClosesWithoutARun) {
    EXPECT_EQ(RunEncodingDialog(&env.registry, {9999}, nullptr), 0);
    EXPECT_EQ(queue->runs, 0);
}

}  // namespace
