/*
 * Drives the monitor list component and some window placement helpers against made-up screens, so
 * the results do not depend on the real desktop. The fixture installs a monitor provider shared by
 * the whole process. The component reads it when constructed and keeps that list until a display
 * change message arrives, so a test that swaps the provider must also announce the change before
 * it expects new monitors.
 */
#include "app/zo_multi_monitor.h"

#include "app/window_operations.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_mgr.h"
#include "platform/monitors.h"
#include "platform/window_geometry.h"

#include <gtest/gtest.h>

namespace {

// DISPLAY1 (primary) and DISPLAY2 side by side, or DISPLAY1 alone; a third screen below the first
// when asked for.
class Screens final : public MonitorProvider {
public:
    explicit Screens(bool two, bool three = false) : two_(two), three_(three) {}
    std::vector<MonitorDescription> GetMonitors() override {
        // The two rectangles are the full monitor and its work area. They differ by 40 rows at the
        // bottom of the first screen and 30 at the top of the second, so a mix-up of the two shows
        // in the results.
        std::vector<MonitorDescription> monitors{
            {L"\\\\.\\DISPLAY1", {0, 0, 1000, 800}, {0, 0, 1000, 760}, true}};
        if (two_)
            monitors.push_back(
                {L"\\\\.\\DISPLAY2", {1000, 0, 2000, 800}, {1000, 30, 2000, 800}, false});
        if (three_)
            monitors.push_back(
                {L"\\\\.\\DISPLAY3", {0, 800, 1000, 1600}, {0, 800, 1000, 1600}, false});
        return monitors;
    }

private:
    bool two_;
    bool three_;
};

class MultiMonitorTest : public testing::Test {
protected:
    void SetUp() override { SetMonitorProvider(std::make_shared<Screens>(true)); }
    void TearDown() override {
        for (HWND window : windows_) DestroyWindow(window);
        SetMonitorProvider(nullptr);
    }

    HWND Window(RECT rect) {
        // The static initializer runs once per process; registering the same class name a second
        // time would fail.
        static const bool registered = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"ZoMonitorTestWindow";
            return RegisterClassExW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        HWND window = CreateWindowExW(0, L"ZoMonitorTestWindow", L"", 0, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                      nullptr, nullptr, nullptr);
        windows_.push_back(window);
        return window;
    }

    static RECT RectOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    ZoProgramMgr mgr_;
    std::vector<HWND> windows_;
};

testing::AssertionResult Is(const RECT& actual, const RECT& expected) {
    if (actual.left == expected.left && actual.top == expected.top &&
        actual.right == expected.right && actual.bottom == expected.bottom)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", "
                                       << actual.right << ", " << actual.bottom << ")";
}

}  // namespace

TEST_F(MultiMonitorTest, ListsTheMonitorsByName) {
    ZoMultiMonitor monitors(&mgr_);
    ASSERT_EQ(monitors.GetMonitorCount(), 2);
    EXPECT_STREQ(monitors.GetMonitorName(1), L"\\\\.\\DISPLAY2");
    EXPECT_EQ(monitors.GetMonitorName(2), nullptr);
    EXPECT_EQ(monitors.GetMonitorName(-1), nullptr);
    EXPECT_TRUE(monitors.IsPrimaryMonitor(0));
    EXPECT_FALSE(monitors.IsPrimaryMonitor(1));
    EXPECT_FALSE(monitors.IsPrimaryMonitor(5));

    // Starts with values no monitor has, so a call that stored nothing would be noticed.
    RECT rect{1, 1, 1, 1};
    monitors.GetMonitorRect(L"\\\\.\\DISPLAY2", rect);
    EXPECT_TRUE(Is(rect, {1000, 0, 2000, 800}));  // the full monitor, not its work area
    monitors.GetMonitorRect(L"\\\\.\\display2", rect);
    EXPECT_TRUE(Is(rect, {0, 0, 1000, 800}));  // names compare exactly
}

TEST_F(MultiMonitorTest, MovesWindowsIntoTheWorkAreaOneEdgePerAxis) {
    ZoMultiMonitor monitors(&mgr_);
    const std::wstring second = L"\\\\.\\DISPLAY2";
    struct Case {
        RECT before;
        RECT after;
    };
    // One shift per axis keeps the size. In the third case the right edge 2100 is 100 past 2000
    // and the top 10 is 20 above 30, so the window moves by -100 and +20. A window wider than the
    // work area has one edge aligned and sticks out at the other.
    const Case cases[] = {
        {{950, 100, 1150, 200}, {1000, 100, 1200, 200}},   // 50 left of the work area
        {{1100, 100, 1300, 200}, {1100, 100, 1300, 200}},  // inside: stays
        {{1900, 10, 2100, 110}, {1800, 30, 2000, 130}},    // right and above
        {{900, 100, 2200, 200},
         {1000, 100, 2300, 200}},  // wider, left edge outside: left edge aligned
        {{1100, 100, 2400, 200},
         {700, 100, 2000, 200}},  // wider, left edge inside: right edge aligned
    };
    for (const Case& c : cases) {
        HWND window = Window(c.before);
        monitors.MoveWindowToMonitor(second, window);
        EXPECT_TRUE(Is(RectOf(window), c.after)) << c.before.left;
    }
    HWND window = Window({950, 100, 1150, 200});
    // Unlike GetMonitorRect, an unknown name does not fall back to the first monitor here: the
    // window stays put.
    monitors.MoveWindowToMonitor(L"\\\\.\\DISPLAY9", window);
    EXPECT_TRUE(Is(RectOf(window), {950, 100, 1150, 200}));
}

TEST_F(MultiMonitorTest, BringsBackOnlyWindowsThatAreOffEveryMonitor) {
    ZoMultiMonitor monitors(&mgr_);
    HWND partly = Window({-100, 100, 100, 200});
    monitors.EnsureWindowOnMonitor(partly);
    EXPECT_TRUE(Is(RectOf(partly), {-100, 100, 100, 200}));
    // This window shares no point with either screen. It keeps its size of 100 by 100 and ends in
    // the bottom right corner of the work area: 1000 - 100 = 900 and 760 - 100 = 660.
    HWND off = Window({2500, 900, 2600, 1000});
    monitors.EnsureWindowOnMonitor(off);
    EXPECT_TRUE(Is(RectOf(off), {900, 660, 1000, 760}));  // the first monitor's work area
}

TEST_F(MultiMonitorTest, PlacesARectangleAboveItsAnchor) {
    ZoMultiMonitor monitors(&mgr_);
    const RECT anchor{1500, 300, 1600, 320};
    HMONITOR second = MonitorFromRect(&anchor, MONITOR_DEFAULTTONULL);
    RECT rect{0, 0, 200, 100};
    monitors.PlaceRectNear(second, anchor, rect);
    EXPECT_TRUE(Is(rect, {1600, 200, 1800, 300}));

    // 1600 + 450 = 2050 passes the right limit of 2000, so the rectangle goes to the other side,
    // with its right edge at the anchor's left: 1500 - 450 = 1050.
    rect = {0, 0, 450, 100};  // does not fit to the right
    monitors.PlaceRectNear(second, anchor, rect);
    EXPECT_TRUE(Is(rect, {1050, 200, 1500, 300}));

    // 80 - 100 = -20 lies above the work area's top of 30, so the top is held at 30 and the
    // rectangle reaches down beside the anchor.
    const RECT high{1500, 80, 1600, 100};
    rect = {0, 0, 200, 100};  // would stick out above the work area
    monitors.PlaceRectNear(second, high, rect);
    EXPECT_TRUE(Is(rect, {1600, 30, 1800, 130}));

    rect = {0, 0, 450, 100};
    // Without a monitor there is no edge to stay within, so the same wide rectangle keeps its
    // place on the right, up to 2050.
    monitors.PlaceRectNear(nullptr, anchor, rect);
    EXPECT_TRUE(Is(rect, {1600, 200, 2050, 300}));
}

TEST_F(MultiMonitorTest, RebuildsTheListOnADisplayChange) {
    auto monitors = std::make_unique<ZoMultiMonitor>(&mgr_);
    int changes = 0;
    monitors->ConnectMonitorsChanged([&] { ++changes; }, boost::signals2::at_back);
    HWND listener = FindWindowW(L"ZoContained:STATIC", nullptr);
    ASSERT_NE(listener, nullptr);

    SetMonitorProvider(std::make_shared<Screens>(false));
    EXPECT_EQ(monitors->GetMonitorCount(), 2);  // until the change is announced
    // SendMessageW returns after the window procedure has run, so the count and the list can be
    // checked right away, without a message loop.
    EXPECT_EQ(SendMessageW(listener, WM_DISPLAYCHANGE, 32, 0), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(monitors->GetMonitorCount(), 1);
    monitors.reset();
    EXPECT_FALSE(IsWindow(listener));

    ASSERT_TRUE(mgr_.RegisterFactory("ZoMultiMonitor",
                                     ZoObjDelayCreate<IZoMultiMonitor, ZoMultiMonitor>(), ""));
    // Set before Get() asks for the component; with 0 there is no listener window to find.
    mgr_.GetInitParam("ZoMultiMonitor")->SetInt("UseMessageWnd", 0);
    EXPECT_EQ(ComponentAccessor<IZoMultiMonitor>(&mgr_).Get()->GetMonitorCount(), 1);
    EXPECT_EQ(FindWindowW(L"ZoContained:STATIC", nullptr), nullptr);
}

TEST_F(MultiMonitorTest, FollowsAnAnnouncedDisplayChange) {
    ZoMultiMonitor monitors(&mgr_);
    int changes = 0;
    monitors.ConnectMonitorsChanged([&] { ++changes; }, boost::signals2::at_back);
    SetMonitorProvider(std::make_shared<Screens>(true, true));
    AnnounceDisplayChange();
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(monitors.GetMonitorCount(), 3);
    EXPECT_STREQ(monitors.GetMonitorName(2), L"\\\\.\\DISPLAY3");

    // A window below the first screen is on the new one and stays where it is.
    HWND window = Window({100, 900, 300, 1000});
    // With only the first two screens this window would be off every monitor and be pulled up,
    // since DISPLAY1 ends at 800.
    monitors.EnsureWindowOnMonitor(window);
    EXPECT_TRUE(Is(RectOf(window), {100, 900, 300, 1000}));
    POINT inThird{500, 1200};
    MONITORINFOEXW info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(inThird, MONITOR_DEFAULTTONULL), &info));
    EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY3");
}

// The 2000 expected for points on the far right is one past the second monitor's last column, as
// the right edge of a RECT is exclusive.
TEST_F(MultiMonitorTest, ClampPointXToWorkAreaMovesOnlyPointsOffEveryMonitor) {
    const struct {
        POINT point;
        int x;
    } cases[] = {
        {{500, 100}, 500},     // on the first monitor, also inside a task bar
        {{1500, 10}, 1500},    // on the second monitor above its work area: x stays
        {{-300, 100}, 0},      // left of everything: the first monitor's left edge
        {{2300, 100}, 2000},   // right of everything: the second monitor's right edge
        {{2300, 5000}, 2000},  // far below and to the right: only x is adjusted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        EXPECT_EQ(ClampPointXToWorkArea(c.point), c.x);
    }
}
