/*
 * Checks the Win32 monitor calls against what Qt reports for the same desktop. The first test goes
 * from a point to a monitor handle and on to its details, comparing them with the primary QScreen.
 * The second calls DescribeScreens directly with made-up lists, so it needs only one real screen.
 */
#include "platform/display/monitors_qt.h"
#include "platform/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself. The edges are therefore computed from the size: x 0 and width 1920 give 1920, where
// right() would give 1919.
testing::AssertionResult Is(const RECT& actual, const QRect& expected) {
    if (actual.left == expected.x() && actual.top == expected.y() &&
        actual.right == expected.x() + expected.width() &&
        actual.bottom == expected.y() + expected.height())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", "
                                       << actual.right << ", " << actual.bottom << ")";
}

// The counter's address travels through the LPARAM; returning TRUE keeps the enumeration going.
BOOL Count(HMONITOR, HDC, RECT*, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

}  // namespace

TEST(ScreenMonitors, TheMonitorsAreTheDesktopsScreensWithTheirWorkAreas) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    int count = 0;
    EnumDisplayMonitors(nullptr, nullptr, Count, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, screens.size());

    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect geometry = primary->geometry();
    // The centre lies inside the primary screen, so a monitor must be found even without a
    // fallback.
    HMONITOR monitor = MonitorFromPoint({geometry.center().x(), geometry.center().y()},
                                        MONITOR_DEFAULTTONULL);
    MONITORINFOEXW info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    EXPECT_TRUE(Is(info.rcMonitor, geometry));
    EXPECT_TRUE(Is(info.rcWork, primary->availableGeometry()));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY1");
    EXPECT_EQ(GetScreenMetric(SM_CXSCREEN), geometry.width());
    EXPECT_EQ(GetScreenMetric(SM_CYSCREEN), geometry.height());

    // A point beyond every screen has no monitor unless the nearest one is asked for.
    const POINT far{geometry.right() + 5000, geometry.top()};
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONEAREST), monitor);
}

TEST(ScreenMonitors, EachScreenIsDescribedInOrderWithThePrimaryMarked) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The same screen twice stands in for a second one: names follow the order, one is primary.
    const std::vector<MonitorDescription> described = DescribeScreens(
        {screens[0], nullptr, screens[0]}, nullptr);
    // The null entry is skipped and uses up no number: the third element of the list becomes
    // DISPLAY2.
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[1].device, L"\\\\.\\DISPLAY2");
    // No primary was passed, so the first screen is not marked just for being first; below,
    // passing the same screen marks it.
    EXPECT_FALSE(described[0].primary);
    EXPECT_TRUE(DescribeScreens({screens[0]}, screens[0])[0].primary);
    EXPECT_TRUE(DescribeScreens({}, nullptr).empty());
}
