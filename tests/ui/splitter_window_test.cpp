/*
 * Drives a splitter over real child windows: a parent 1000 wide holds two panes and a bar 7 wide,
 * which leaves 993 usable pixels. The tests set a position, resize the parent or send mouse
 * messages to the bar, then read the window rectangles back in parent coordinates. SetPanes has to
 * come first, as it ties the splitter to the windows. Release ends that tie.
 */
#include "ui/main/c_splitter_no_wnd.h"

#include "platform/display/win_window_display.h"
#include "platform/win_cursor.h"
#include "platform/win_window.h"
#include "ui/shared/command_ids.h"

#include <gtest/gtest.h>

namespace {

// For a child window the menu argument carries the control id; the step through intptr_t widens
// the int to pointer size before the cast.
HWND Child(HWND parent, int x, int y, int w, int h, int id = 0) {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           nullptr);
}

RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // GetWindowRect answers in screen coordinates, so both corners are mapped into the parent's
    // client area. Right and bottom stay exclusive edges.
    MapWindowPoints(nullptr, GetParent(w), c, 2);
    return {c[0].x, c[0].y, c[1].x, c[1].y};
}

// Drains the posted splitter notifications; answers how many there were.
int TakeMovedNotifications(HWND parent) {
    int count = 0;
    MSG msg{};
    // The filter takes WM_COMMAND alone and removes it, so a second call counts only what was
    // posted since. Commands from other controls are dropped uncounted.
    while (PeekMessageW(&msg, parent, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        if (LOWORD(msg.wParam) == 2202 && HIWORD(msg.wParam) == kSplitterMovedCode) ++count;
    return count;
}

class SplitterWindowTest : public ::testing::Test {
protected:
    SplitterWindowTest() {
        parent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1000, 300, nullptr, nullptr, nullptr,
                                 nullptr);
        left = Child(parent, 0, 0, 10, 300);
        // The id must be the one TakeMovedNotifications looks for.
        bar = Child(parent, 10, 0, 7, 300, 2202);
        right = Child(parent, 20, 0, 10, 300);
        SplitterGeometry& g = splitter.Geometry();
        g.firstPaneMinimum = 0.6f;
        g.secondPaneMinimum = 0.1f;
        g.snapShare = 0.1f;
        g.gap = 0;
    }
    ~SplitterWindowTest() override {
        // Released while the windows still exist; the splitter member itself is destroyed only
        // after this body has run.
        splitter.Release();
        DestroyWindow(parent);
    }

    HWND parent, left, bar, right;
    CSplitterNoWnd splitter{/*sideBySide=*/true};
};

TEST_F(SplitterWindowTest, PositionPlacesPanesAndBarAndFollowsTheParentSize) {
    splitter.SetPanes(bar, left, right);
    splitter.SetPosition(0.2f);  // clamped
    EXPECT_FLOAT_EQ(splitter.GetPosition(), 0.6f);
    splitter.SetPosition(0.7f);
    EXPECT_EQ(InParent(left).right, 695);
    EXPECT_EQ(InParent(bar).left, 695);
    EXPECT_EQ(InParent(bar).right, 702);
    EXPECT_EQ(InParent(right).left, 703);
    EXPECT_EQ(InParent(right).right, 1000);
    EXPECT_EQ(TakeMovedNotifications(parent), 2);

    // The share is kept, not the pixels: 0.7 * 493 = 345.1, so the left pane ends at 345.
    SetWindowPos(parent, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);  // usable 493
    EXPECT_EQ(InParent(left).right, 345);
    EXPECT_EQ(InParent(right).right, 500);
}

TEST_F(SplitterWindowTest, DraggingTheBarStopsAtTheLimits) {
    splitter.SetPanes(bar, left, right);
    splitter.SetPosition(0.7f);
    // Mouse coordinates are relative to the bar, so 3 is the grab offset within it.
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    EXPECT_EQ(GetCapture(), bar);
    // The coordinate must be read as a signed 16-bit value: taken as unsigned, -600 would be 64936
    // and push the bar to the far right instead.
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-600, 10));  // far left
    EXPECT_FLOAT_EQ(splitter.GetPosition(), 596.0f / 993.0f);
    EXPECT_EQ(InParent(left).right, 596);
    // The bar has moved to 596 by now, so 600 means 596 + 600 - 3 = 1193 in the parent, well past
    // the upper limit of 894.
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(600, 10));  // far right
    EXPECT_FLOAT_EQ(splitter.GetPosition(), 894.0f / 993.0f);
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(600, 10));
    EXPECT_EQ(GetCapture(), nullptr);
    // Without the capture a move does nothing.
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(-600, 10));
    EXPECT_FLOAT_EQ(splitter.GetPosition(), 894.0f / 993.0f);
}

TEST_F(SplitterWindowTest, AZeroSizeAreaMovesNothing) {
    splitter.SetPanes(bar, left, right);
    splitter.SetPosition(0.7f);
    const RECT before = InParent(left);
    // With the bar's 7 pixels taken off nothing usable remains, so neither the resize nor the drag
    // after it may change the share or the panes.
    SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
    SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-100, 10));
    SendMessageW(bar, WM_LBUTTONUP, 0, 0);
    EXPECT_FLOAT_EQ(splitter.GetPosition(), 0.7f);
    EXPECT_EQ(InParent(left).right, before.right);
}

TEST_F(SplitterWindowTest, TheEnabledBarShowsTheResizeCursorOfItsDirection) {
    splitter.SetPanes(bar, left, right);
    CursorChoice over = ChooseCursor(bar, WM_MOUSEMOVE);
    EXPECT_TRUE(over.handled);
    EXPECT_TRUE(over.set);
    // Loading a system cursor gives a shared handle, so the handles can be compared directly.
    EXPECT_EQ(over.cursor, LoadCursorW(nullptr, IDC_SIZEWE));
    // The panes are not the bar: their class has no cursor and nothing chooses one.
    CursorChoice pane = ChooseCursor(left, WM_MOUSEMOVE);
    EXPECT_FALSE(pane.handled);
    EXPECT_FALSE(pane.set);

    EnableWindow(bar, FALSE);
    CursorChoice disabled = ChooseCursor(bar, WM_MOUSEMOVE);
    EXPECT_FALSE(disabled.handled);
    EXPECT_FALSE(disabled.set);

    CSplitterNoWnd stacked{/*sideBySide=*/false};
    HWND lower = Child(parent, 0, 0, 10, 10);
    HWND stackedBar = Child(parent, 0, 0, 10, 6, 2202);
    stacked.SetPanes(stackedBar, left, lower);
    EXPECT_EQ(ChooseCursor(stackedBar, WM_MOUSEMOVE).cursor, LoadCursorW(nullptr, IDC_SIZENS));
    // The fixture releases only its own splitter, so this one is released here, before the parent
    // is destroyed.
    stacked.Release();
}

TEST_F(SplitterWindowTest, ReleasedSplitterNoLongerFollows) {
    splitter.SetPanes(bar, left, right);
    splitter.SetPosition(0.7f);
    splitter.Release();
    SetWindowPos(parent, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    // A splitter still attached would have moved this edge to 345.
    EXPECT_EQ(InParent(left).right, 695);
}

}  // namespace
