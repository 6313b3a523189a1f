/*
 * Checks monitor queries, the display-change announcement and window placement against two fake
 * screens, so the expected rectangles are plain numbers. Each test installs the fake provider
 * through a scope guard and then works through the Win32-style calls. Two of them also compare a
 * shared journal, in which the test windows log messages as "name:number". The journal is cleared
 * once the windows exist, so that only the messages of the steps under test are compared. The
 * geometry test is one long sequence in which later steps start from the position and state left
 * by earlier ones.
 */
#include "platform/window_geometry.h"

#include "platform/monitors.h"
#include "platform/win_window.h"
#include "tests/platform/test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two side-by-side screens, the second one with a panel at its top.
class TwoScreens final : public MonitorProvider {
public:
    // The first rectangle is the whole screen and the second its work area. DISPLAY1 gives up 40
    // rows at the bottom and DISPLAY2 30 at the top, so a mix-up of the two rectangles shows in
    // the numbers.
    std::vector<MonitorDescription> GetMonitors() override {
        return {{L"\\\\.\\DISPLAY1", {0, 0, 1000, 800}, {0, 0, 1000, 760}, true},
                {L"\\\\.\\DISPLAY2", {1000, 0, 2000, 800}, {1000, 30, 2000, 800}, false}};
    }
};

// Installs a provider for one scope. The destructor resets it to null even when an ASSERT leaves
// the test early, so the fake screens do not leak into the next test. Declared first in a test, it
// is destroyed after the test windows.
class ScopedProvider {
public:
    explicit ScopedProvider(std::shared_ptr<MonitorProvider> provider) {
        SetMonitorProvider(std::move(provider));
    }
    ~ScopedProvider() { SetMonitorProvider(nullptr); }
};

// The data argument carries the address of the caller's counter. Returning TRUE keeps the
// enumeration going; FALSE would end it at the first monitor.
BOOL CountMonitor(HMONITOR, HDC, RECT*, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

}  // namespace

TEST(Monitors, ComeFromTheProviderWithTheirNamesAndWorkAreas) {
    // This must be read before the fake provider is installed, since it checks the default screen.
    EXPECT_EQ(GetScreenMetric(SM_CXSCREEN), 1920);  // the virtual screen
    ScopedProvider provider(std::make_shared<TwoScreens>());
    int count = 0;
    EXPECT_TRUE(
        EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&count)));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GetScreenMetric(SM_CYSCREEN), 800);

    // Columns 900 to 1300 put 100 on DISPLAY1 and 300 on DISPLAY2, so the larger overlap picks the
    // second screen.
    const RECT mostlyRight{900, 100, 1300, 200};
    HMONITOR right = MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL);
    MONITORINFOEXW info;
    ASSERT_TRUE(GetMonitorInfoW(right, &info));
    EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY2");
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(info.rcWork.top, 30);

    // Starts 1000 columns beyond DISPLAY2's right edge and touches neither screen, so the three
    // fallback flags give three different answers: null, the nearest screen and the primary one.
    const RECT offscreen{3000, 100, 3100, 200};
    EXPECT_EQ(MonitorFromRect(&offscreen, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromRect(&offscreen, MONITOR_DEFAULTTONEAREST), right);
    MONITORINFO primary;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&offscreen, MONITOR_DEFAULTTOPRIMARY), &primary));
    EXPECT_EQ(primary.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(7), &primary));
}

TEST(Monitors, ADisplayChangeIsAnnouncedToTopLevelWindowsOnly) {
    ScopedProvider provider(std::make_shared<TwoScreens>());
    Journal journal;
    TestWindow top("top", &journal), child("child", &journal), hidden("hidden", &journal);
    HWND window = CreateTestWindow(&top);
    HWND inner = CreateTestWindow(&child, window, WS_CHILD);
    HWND messageOnly = CreateTestWindow(&hidden, HWND_MESSAGE);
    ASSERT_TRUE(window && inner && messageOnly);
    LPARAM size = 0;
    top.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_DISPLAYCHANGE) size = lParam;
        return false;
    };
    journal.entries.clear();
    AnnounceDisplayChange();
    // The queue is drained before the comparison, so a posted announcement is counted as well as a
    // sent one.
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // WM_DISPLAYCHANGE is 126; the primary screen's size comes with it.
    EXPECT_EQ(journal.entries, std::vector<std::string>{"top:126"});
    // The width is in the low word and the height in the high word. The height is the full 800
    // rows, not the work area's 760.
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(size)), 1000);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(size)), 800);
    DestroyWindow(messageOnly);
    // This takes the child window with it; the message-only window has no such parent and is
    // destroyed separately.
    DestroyWindow(window);
}

TEST(WindowGeometry, MovesSizesAndMaximisesWithTheirMessages) {
    ScopedProvider provider(std::make_shared<TwoScreens>());
    Journal journal;
    TestWindow top("top", &journal), child("child", &journal);
    HWND window = CreateTestWindow(&top);
    HWND inner = CreateTestWindow(&child, window, WS_CHILD);
    ASSERT_TRUE(window && inner);
    journal.entries.clear();

    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 50, 300, 200, SWP_NOZORDER));
    ASSERT_TRUE(SetWindowPos(inner, nullptr, 10, 20, 30, 40, SWP_NOZORDER));
    ASSERT_TRUE(
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));  // nothing changes
    // WM_MOVE is 3, WM_SIZE 5; the top-level window is asked for its size limits first
    // (WM_GETMINMAXINFO, 36), the child is not.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"top:36", "top:3", "top:5", "child:3", "child:5"}))
        << testing::PrintToString(journal.entries);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(inner, &rect));
    // Screen coordinates: the parent at 100,50 plus the child's 10,20 gives 110,70, and the size
    // of 30 by 40 gives 140,110.
    EXPECT_TRUE(SameRect(rect, {110, 70, 140, 110}));
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_TRUE(SameRect(rect, {0, 0, 300, 200}));

    // Maximised, the window covers its monitor's work area and remembers its normal rectangle.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 1200, 100, 300, 200, SWP_NOSIZE | SWP_NOZORDER));
    journal.entries.clear();
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "top:5"), 1);
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(SameRect(rect, {1000, 30, 2000, 800}));
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(SameRect(placement.rcNormalPosition, {1200, 100, 1500, 300}));
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL),
              MonitorFromRect(&rect, MONITOR_DEFAULTTONULL));

    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(window));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(SameRect(rect, {1200, 100, 1500, 300}));

    // The structure still holds what was read while the window was maximised; only the rectangle
    // and the show command are replaced.
    placement.rcNormalPosition = {5, 6, 105, 106};
    placement.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(window, &placement));
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_TRUE(SameRect(rect, {5, 6, 105, 106}));

    // Staying on top is the top-level window's state; a child and a plain z-order move keep theirs.
    const auto topmost = [](HWND hwnd) {
        return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    };
    ASSERT_TRUE(
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    // The call succeeds for a child, but the topmost style is not set.
    ASSERT_TRUE(SetWindowPos(inner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
    EXPECT_TRUE(topmost(window));
    EXPECT_FALSE(topmost(inner));
    // SWP_NOZORDER makes the call ignore HWND_NOTOPMOST, so the style survives until the same call
    // is made without that flag.
    ASSERT_TRUE(
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(topmost(window));
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
    EXPECT_FALSE(topmost(window));

    DestroyWindow(window);
    EXPECT_FALSE(GetWindowRect(window, &rect));
    EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(IsZoomed(window));
}
