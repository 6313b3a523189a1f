/*
 * Tests the behaviour component of the main window against in-memory settings and fake playback:
 * which on-top types it accepts and stores, and how windows snap to the edges of the work area.
 * The fixture fills a registry and opens a real dialog as the main window, then each component is
 * made from that registry, after any stored setting the test needs has been written. The snapping
 * arithmetic is checked alone with plain rectangles. Its attachment to windows is checked by
 * comparing their window procedures before and after, and by sending move messages by hand.
 */
#include "ui/program_window.h"

#include "app/zo_base_program_stuff.h"
#include "app/zo_program_mgr.h"
#include "platform/monitors.h"
#include "platform/window_geometry.h"
#include "platform/wnd_proc_thunk.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/fill_environment.h"
#include "tests/ui/ui_fakes.h"
#include "ui/snap_to_desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

bool Topmost(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

struct ProgramWindowTest : testing::Test {
    ProgramWindowTest() {
        // The component is given nothing but the registry, so the fakes and the main dialog have
        // to be in place before Make is called.
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoPlayback", AsRegistered<IZoPlayback>(playback), "");
        registry.RegisterInstance("ZoBaseProgramStuff", AsRegistered<IZoBaseProgramStuff>(base),
                                  "");
        main = mainDialog.CreateModeless();
        ShowWindow(main, SW_SHOWNORMAL);
        base->SetMainDialog(main);
    }
    ~ProgramWindowTest() override {
        // Released while the main dialog still exists, because the component may have replaced
        // that window's procedure. Left to the member destructors, this would happen only after
        // DestroyWindow.
        component.reset();
        DestroyWindow(main);
    }
    test::MemorySettings& Settings() { return *settings; }
    std::unique_ptr<ProgramWindow> Make() { return std::make_unique<ProgramWindow>(&registry); }

    // Declared before base, which takes its address, and so also destroyed after it.
    ZoProgramMgr registry;
    std::shared_ptr<test::MemorySettings> settings = std::make_shared<test::MemorySettings>(
        L"/nonexistent/");
    std::shared_ptr<test::FakePlayback> playback = std::make_shared<test::FakePlayback>();
    std::shared_ptr<ZoBaseProgramStuff> base = std::make_shared<ZoBaseProgramStuff>(
        &registry, L"ProgramWindowTest");
    TestDialog mainDialog{{}};
    HWND main = nullptr;
    std::unique_ptr<ProgramWindow> component;
};

}  // namespace

TEST_F(ProgramWindowTest, OnTopTypeIsReadOnceAndOnlyKnownTypesAreKept) {
    // The order matters: 3 and -1 read back as 0, while 2 and 1 are kept. The last round leaves 1
    // in the settings, which the component made below starts from.
    for (int stored : {3, -1, 2, 1}) {
        Settings().WriteInt(L"MainView\\OnTopType", stored);
        EXPECT_EQ(Make()->GetOnTopType(), stored == 1 || stored == 2 ? stored : 0) << stored;
    }
    // Nothing is applied at construction.
    EXPECT_FALSE(Topmost(main));

    component = Make();
    std::vector<OnTopType> fired;
    component->ConnectOnTopTypeChanged([&](const OnTopType& type) { fired.push_back(type); },
                                       boost::signals2::at_back);
    component->SetOnTopType(1);  // held already: nothing
    component->SetOnTopType(3);  // refused
    component->SetOnTopType(-1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(component->GetOnTopType(), 1);
    // The default of 9 is no valid type, so a missing entry could not pass for a stored one.
    EXPECT_EQ(Settings().ReadInt(L"MainView\\OnTopType", 9), 1);

    component->SetOnTopType(2);
    EXPECT_EQ(fired, std::vector<OnTopType>{2});
    EXPECT_EQ(Settings().ReadInt(L"MainView\\OnTopType", 9), 2);
}

TEST(SnapToWorkArea, EdgesWithinTenPixelsAreSnappedLeftAndTopFirst) {
    const RECT work{0, 30, 1000, 760};
    // The window's place is the cursor minus the grab offset, with the size taken from the
    // proposed rectangle. In the first case 60 - 50 = 10 lies within ten pixels of the left edge,
    // so the window goes to 0..200. In the last, 400 - 50 = 350 and 400 - 10 = 390 replace the
    // proposed 0, 30.
    struct Case {
        RECT proposed;
        POINT cursor;
        POINT grab;
        RECT expected;
    };
    const Case cases[] = {
        {{10, 300, 210, 400}, {60, 310}, {50, 10}, {0, 300, 200, 400}},       // 10 from the left
        {{11, 300, 211, 400}, {61, 310}, {50, 10}, {11, 300, 211, 400}},      // 11: stays
        {{795, 300, 995, 400}, {845, 310}, {50, 10}, {800, 300, 1000, 400}},  // right
        {{5, 20, 995, 400}, {55, 30}, {50, 10}, {0, 30, 990, 410}},  // both sides: left wins; top
        {{300, 655, 500, 755}, {350, 665}, {50, 10}, {300, 660, 500, 760}},  // bottom
        {{0, 30, 200, 130},
         {400, 400},
         {50, 10},
         {350, 390, 550, 490}},  // follows the cursor, undoing a snap
    };
    for (const Case& c : cases) {
        const RECT r = SnapToWorkArea(c.proposed, c.cursor, c.grab, work);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right,
                                     c.expected.bottom}))
            << c.proposed.left << "," << c.proposed.top;
    }
}

TEST_F(ProgramWindowTest, RegisteredWindowsAndTheMainDialogSnapOnlyWhileSnappingIsOn) {
    TestDialog logDialog({});
    HWND log = logDialog.CreateModeless();
    // Both procedures are noted before the component exists, to tell later whether a window is
    // subclassed or has its own procedure back.
    const LONG_PTR logProc = GetWindowLongPtrW(log, GWLP_WNDPROC);
    const LONG_PTR mainProc = GetWindowLongPtrW(main, GWLP_WNDPROC);
    component = Make();
    EXPECT_FALSE(component->GetSnapToDesktop());
    component->AddWindow(log);
    EXPECT_EQ(GetWindowLongPtrW(log, GWLP_WNDPROC), logProc);

    component->SetSnapToDesktop(true);
    EXPECT_EQ(Settings().ReadInt(L"MainView\\SnapToDesktop", 0), 1);
    EXPECT_NE(GetWindowLongPtrW(log, GWLP_WNDPROC), logProc);
    EXPECT_NE(GetWindowLongPtrW(main, GWLP_WNDPROC), mainProc);

    // A move of the log window near its work area's left edge lands on it; the dialog still hears
    // it.
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(log, MONITOR_DEFAULTTONEAREST), &monitor));
    // 7 pixels from the left edge is near enough to snap and 100 below the top is not, so only the
    // left coordinate should change.
    SetWindowPos(log, nullptr, monitor.rcWork.left + 7, monitor.rcWork.top + 100, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    RECT moving;
    GetWindowRect(log, &moving);
    int heard = 0;
    logDialog.react = [&](HWND, UINT msg, WPARAM, LPARAM) {
        heard += msg == WM_MOVING;
        return false;
    };
    // Sent first, as the system does when a move begins. WM_MOVING then passes a pointer to the
    // rectangle, and the snapped position is written back into it.
    SendMessageW(log, WM_ENTERSIZEMOVE, 0, 0);
    SendMessageW(log, WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
    EXPECT_EQ(moving.left, monitor.rcWork.left);
    EXPECT_EQ(moving.top, monitor.rcWork.top + 100);
    EXPECT_EQ(heard, 1);

    component->SetSnapToDesktop(false);
    EXPECT_EQ(GetWindowLongPtrW(log, GWLP_WNDPROC), logProc);
    EXPECT_EQ(GetWindowLongPtrW(main, GWLP_WNDPROC), mainProc);
    component->SetSnapToDesktop(true);
    // Removal alone must restore the procedure, with snapping still on.
    component->RemoveWindow(log);
    EXPECT_EQ(GetWindowLongPtrW(log, GWLP_WNDPROC), logProc);
    DestroyWindow(log);
}

TEST_F(ProgramWindowTest, ASnapCoveredByAnotherSubclassStaysValidUntilItsWindowIsGone) {
    Settings().WriteInt(L"MainView\\SnapToDesktop", 1);
    TestDialog logDialog({});
    HWND log = logDialog.CreateModeless();
    int closes = 0;
    logDialog.react = [&](HWND, UINT msg, WPARAM, LPARAM) {
        closes += msg == WM_CLOSE;
        return msg == WM_CLOSE;
    };
    component = Make();
    component->AddWindow(log);
    component->AddWindow(log);  // once only
    // With snapping already on from the settings, this is the snap's procedure, which the next
    // subclass saves and calls as its predecessor.
    const auto snapProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(log, GWLP_WNDPROC));
    WndProcThunk other([&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return CallWindowProcW(snapProc, hwnd, msg, wParam, lParam);
    });
    SetWindowLongPtrW(log, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(other.GetWndProc()));

    // Restoring the dialog's procedure here would cut the covering subclass out of the chain, so
    // the window must keep it even after the component is gone.
    component->RemoveWindow(log);
    component.reset();
    EXPECT_EQ(GetWindowLongPtrW(log, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(other.GetWndProc()));
    // The chain still reaches the dialog through the released snap.
    SendMessageW(log, WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 1);
    // Destroyed while the covering thunk and the dialog object are still in scope, since the
    // window's last messages pass through both.
    DestroyWindow(log);
}
