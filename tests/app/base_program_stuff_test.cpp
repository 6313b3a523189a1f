/*
 * Exercises ZoBaseProgramStuff against real windows, mutexes, threads and processes. The fixture
 * supplies a registry with an event proxy, a window class whose name is also the component's base
 * name, and a list of emitted command-line batches. In the hand-over cases a first component calls
 * CheckSingleInstance and is then given a main window; a second one under the same base name sends
 * its command line there by WM_COPYDATA. Delivery is deferred, so a test has to run messages
 * before it reads the list.
 */
#include "app/zo_base_program_stuff.h"

#include "app/component_accessor.h"
#include "app/window_operations.h"
#include "app/zo_event_proxy.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_mgr.h"
#include "platform/utf16_bytes.h"
#include "platform/wide_text.h"
#include "platform/win_error.h"
#include "platform/win_process.h"
#include "platform/win_sync.h"
#include "tests/support/pump_messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// 77 is neither TRUE nor 0, so a sender can tell whether its message reached this procedure or was
// taken on the way.
LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) return 77;  // what the window itself answers
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A registry with a live event proxy, a main-window class named after the test's own objects, and
// the single-instance mode as asked.
class BaseProgramStuffTest : public testing::Test {
protected:
    void SetUp() override {
        mgr_.RegisterFactory("ZoEventProxy", ZoObjDelayCreate<IZoEventProxy, ZoEventProxy>(), "");
        mgr_.AutoCreate("ZoEventProxy", {});
        // Static because gtest builds a new fixture for each test. In process 1200 the first two
        // tests get "Zo Test Dispatch 1200 1" and "Zo Test Dispatch 1200 2", so their mutexes and
        // window classes stay apart.
        static int serial = 0;
        base_ = L"Zo Test Dispatch " + std::to_wstring(GetCurrentProcessId()) + L" " +
                std::to_wstring(++serial);
        WNDCLASSEXW wc;
        wc.lpfnWndProc = MainWindowProc;
        wc.lpszClassName = base_.c_str();
        RegisterClassExW(&wc);
    }

    // Parameters stick only to a registered name; the tests build their instances themselves.
    void SingleInstance() {
        mgr_.RegisterFactory("ZoBaseProgramStuff",
                             ZoObjDelayCreate<IZoBaseProgramStuff, ZoBaseProgramStuff>(), "");
        mgr_.GetInitParam("ZoBaseProgramStuff")->SetInt("MultiInstanceAllowed", 0);
    }
    HWND MakeMainWindow() {
        return CreateWindowExW(0, base_.c_str(), L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                               nullptr, nullptr, nullptr);
    }

    // Runs messages until the command-line signal has been emitted count times in all.
    void PumpUntilReceived(std::size_t count) {
        test::PumpUntil([&] { return received_.size() >= count; });
    }
    // Adds one entry per emission, not per command line, so two gathered hand-overs make one entry
    // of two lines. The slot captures the fixture, which outlives the components because they are
    // locals of the test body.
    void Listen(ZoBaseProgramStuff& component) {
        component.ConnectCommandLine([this](const Lines& lines) { received_.push_back(lines); },
                                     boost::signals2::at_back);
    }

    ZoProgramMgr mgr_;
    std::wstring base_;
    std::vector<Lines> received_;
};

}  // namespace

TEST_F(BaseProgramStuffTest, ModeOffLetsEveryInstanceGoOnAndTakesNothing) {
    ZoBaseProgramStuff component(&mgr_, base_);
    EXPECT_TRUE(component.CheckSingleInstance());
    // Creating the mutex afresh under the instance name shows that the component holds none in
    // this mode. GetLastError must be read before another call can change it.
    HANDLE probe = CreateMutexW(nullptr, FALSE, (base_ + L"mt").c_str());
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(probe);
    HWND main = MakeMainWindow();
    component.SetMainWindow(main);
    EXPECT_FALSE(KillTimer(main, ZoBaseProgramStuff::kCommandLineTimer));  // nothing queued
    EXPECT_EQ(component.GetMainWindow(), main);
    EXPECT_TRUE(component.IsUiThread());
    bool other = true;
    std::thread([&] { other = component.IsUiThread(); }).join();
    EXPECT_FALSE(other);
    DestroyWindow(main);
}

TEST_F(BaseProgramStuffTest, ExitCodeMainDialogAndRestartFlag) {
    ZoBaseProgramStuff component(&mgr_, base_);
    int code = -9;
    EXPECT_FALSE(component.GetExitCode(&code));
    EXPECT_EQ(code, -9);
    component.SetExitCode(5);
    EXPECT_TRUE(component.GetExitCode(&code));
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(component.GetExitCode(nullptr));

    int changes = 0;
    component.ConnectMainDialogChanged([&] { ++changes; }, boost::signals2::at_back);
    HWND dialog = reinterpret_cast<HWND>(0x1234);
    component.SetMainDialog(dialog);
    component.SetMainDialog(dialog);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(component.GetMainDialog(), dialog);

    component.SetRestartRequested(true);
    component.SetRestartRequested(false);
    EXPECT_FALSE(component.IsRestartRequested());
    component.RestartIfRequested();  // withdrawn: nothing starts

    ZoBaseProgramStuffEmpty empty;
    EXPECT_TRUE(empty.CheckSingleInstance());
    EXPECT_FALSE(empty.GetExitCode(&code));
}

TEST_F(BaseProgramStuffTest, SecondInstanceHandsItsCommandLineToTheFirst) {
    SingleInstance();
    ZoBaseProgramStuff first(&mgr_, base_);
    Listen(first);
    ASSERT_TRUE(first.CheckSingleInstance());
    HWND main = MakeMainWindow();
    // Minimised first so that the restore done by the hand-over can be seen below.
    ShowWindow(main, SW_MINIMIZE);
    first.SetMainWindow(main);
    PumpUntilReceived(1);  // the first instance delivers its own command line too
    EXPECT_EQ(received_[0], Lines{GetCommandLineW()});

    std::atomic<int> secondResult{-1};
    // The sender blocks until this thread, which owns the window, handles WM_COPYDATA, so messages
    // are run before the join. The result is read after the join, since the lines can arrive
    // before it is stored.
    std::thread second([&] {
        ZoBaseProgramStuff other(&mgr_, base_);
        secondResult = other.CheckSingleInstance() ? 1 : 0;
    });
    PumpUntilReceived(2);
    second.join();
    EXPECT_EQ(secondResult, 0);
    EXPECT_EQ(received_[1], Lines{GetCommandLineW()});
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(GetForegroundWindow(), main);
    DestroyWindow(main);
}

TEST_F(BaseProgramStuffTest, HandOverMessagesAreGatheredAndForeignOnesPassOn) {
    SingleInstance();
    ZoBaseProgramStuff first(&mgr_, base_);
    Listen(first);
    HWND main = MakeMainWindow();
    first.SetMainWindow(main);  // not the instance owner: nothing of its own is queued
    // Window and sender share a thread, so SendMessageW calls the procedure directly. No messages
    // are pumped between the sends, which lets both hand-overs wait for the same delivery.
    auto send = [main](ULONG_PTR tag, const std::vector<BYTE>& bytes) {
        COPYDATASTRUCT data;
        data.dwData = tag;
        data.cbData = static_cast<DWORD>(bytes.size());
        data.lpData = const_cast<BYTE*>(bytes.data());
        return SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    // Quotes and blanks must arrive unparsed, and U+1F600 takes two UTF-16 units (four bytes),
    // which must survive the round trip.
    const std::wstring wide = L"prog \"a b\" \U0001F600";
    EXPECT_EQ(send(1, WideToUtf16Bytes(L"x")), 77);  // not ours: the window's own answer
    EXPECT_EQ(send(ZoBaseProgramStuff::kHandOverTag, WideToUtf16Bytes(wide)), TRUE);
    EXPECT_EQ(send(ZoBaseProgramStuff::kHandOverTag, std::vector<BYTE>{'z'}),
              TRUE);  // below 2 bytes: empty
    PumpUntilReceived(1);
    EXPECT_EQ(received_[0], (Lines{wide, L""}));
    DestroyWindow(main);
}

TEST_F(BaseProgramStuffTest, SecondInstanceGoesOnWhenTheFirstHasNoWindow) {
    SingleInstance();
    ZoBaseProgramStuff first(&mgr_, base_);
    ASSERT_TRUE(first.CheckSingleInstance());
    std::atomic<int> secondResult{-1};
    std::thread([&] {
        ZoBaseProgramStuff other(&mgr_, base_);
        secondResult = other.CheckSingleInstance() ? 1 : 0;
    }).join();
    // The first holds the instance but has no window to receive a command line, so the second is
    // told to go on.
    EXPECT_EQ(secondResult, 1);
}

TEST_F(BaseProgramStuffTest, HandOverBetweenTwoProcesses) {
    SingleInstance();
    ZoBaseProgramStuff first(&mgr_, base_);
    Listen(first);
    ASSERT_TRUE(first.CheckSingleInstance());
    HWND main = MakeMainWindow();
    first.SetMainWindow(main);
    PumpUntilReceived(1);

    const std::wstring peer = PlatformUtf8ToWide(INSTANCE_PEER_PATH);
    std::wstring line = QuoteCommandLineArg(peer) + L" " + QuoteCommandLineArg(base_) +
                        L" \"second arg\"";
    PROCESS_INFORMATION info;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &info));
    // The peer waits for its WM_COPYDATA to be handled here, so messages run until it has ended.
    while (MsgWaitForMultipleObjectsEx(1, &info.hProcess, INFINITE, QS_ALLINPUT,
                                       MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
        // With one handle, WAIT_OBJECT_0 + 1 means input and WAIT_OBJECT_0 the peer's end, which
        // stops the loop. The queue is emptied before waiting again.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Starts nonzero so that a failed query cannot pass for success.
    DWORD code = 9;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    ASSERT_EQ(code, 0u) << "the peer did not hand over";
    PumpUntilReceived(2);
    ASSERT_EQ(received_[1].size(), 1u);
    EXPECT_EQ(CommandLineToArgs(received_[1][0]), (Lines{peer, base_, L"second arg"}));
    DestroyWindow(main);
}

TEST_F(BaseProgramStuffTest, PostMainWindowCommandReachesOnlyTheMainWindow) {
    mgr_.RegisterFactory("ZoBaseProgramStuff",
                         ZoObjDelayCreate<IZoBaseProgramStuff, ZoBaseProgramStuff>(), "");
    SetProgramMgr(&mgr_);
    // Leftover messages are drained so that the peeks below see just what this test posts.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // PostMessageW with a null window would post to the thread's own queue; the empty peek, which
    // covers thread messages too, shows that this does not happen.
    PostMainWindowCommand(4242);  // no main window yet: goes nowhere
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    HWND main = MakeMainWindow();
    GetComponent<IZoBaseProgramStuff>()->SetMainWindow(main);
    PostMainWindowCommand(4242);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, main);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(msg.wParam, 4242u);
    EXPECT_EQ(msg.lParam, 0);
    // The component stays in the registry after the window is gone, so its handle is cleared
    // first.
    GetComponent<IZoBaseProgramStuff>()->SetMainWindow(nullptr);
    DestroyWindow(main);
    // The fixture's registry dies with the test, so the global pointer must not keep it.
    SetProgramMgr(nullptr);
}
