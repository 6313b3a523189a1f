/*
 * Checks how PanelsContainer ties a panel window to a placeholder control. A test reserves an id
 * with AddPanel, then passes CreatePanel the parent, the placeholder's control id and a factory
 * function that makes the window. From then on the tests move the placeholder directly and compare
 * screen rectangles to see whether the panel went along.
 */
#include "ui/main/panels_container.h"

#include "platform/display/win_dialog.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

namespace {

HWND Child(HWND parent, int x, int y, int w, int h, int id) {
    // For a child window the menu argument holds the control id, which is how 1003 finds the
    // placeholder.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           nullptr);
}

// Starts as 5 by 5 at the origin, so a rectangle equal to the placeholder's can only come from the
// container's layout.
HWND MakePanelDialog(const std::shared_ptr<ZoBaseLogic>&, HWND parent, IZoUiMgr*) {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr,
                           nullptr);
}

HWND MakeNothing(const std::shared_ptr<ZoBaseLogic>&, HWND, IZoUiMgr*) { return nullptr; }

// Counts the moves and sizes a window is told of.
class MoveCounter final : public CMessageMap {
public:
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT&, DWORD) override {
        if (msg == WM_MOVE || msg == WM_SIZE) ++count;
        // FALSE lets the message go on to the window's own procedure, so counting does not change
        // its behaviour.
        return FALSE;
    }
    int count = 0;
};

RECT ScreenRect(HWND w) {
    // Stays all zero if the window no longer exists, since GetWindowRect then fails.
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PanelsContainerTest : public ::testing::Test {
protected:
    PanelsContainerTest() {
        owner = CreateWindowExW(0, L"STATIC", L"", 0, 100, 50, 600, 400, nullptr, nullptr, nullptr,
                                nullptr);
        placeholder = Child(owner, 10, 40, 300, 200, 1003);
    }
    // Runs after the test's local container is gone, and takes the child windows down with the
    // owner.
    ~PanelsContainerTest() override { DestroyWindow(owner); }

    HWND owner, placeholder;
};

TEST_F(PanelsContainerTest, PanelIdsAreTheLowestFreeFrom1001) {
    PanelsContainer panels;
    EXPECT_EQ(panels.AddPanel(nullptr), 1001);
    EXPECT_EQ(panels.AddPanel(nullptr), 1002);
    // AddPanel is given no parent window, so 1003 is handed out even though the placeholder
    // control has that id too.
    EXPECT_EQ(panels.AddPanel(nullptr), 1003);
}

TEST_F(PanelsContainerTest, PanelLiesOverItsHiddenPlaceholderAndFollowsIt) {
    PanelsContainer panels;
    const int id = panels.AddPanel(nullptr);
    panels.CreatePanel(id, owner, 1003, MakePanelDialog, nullptr);
    HWND panel = panels.GetPanelWindow(id);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(IsWindowVisible(placeholder));
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_TRUE(Same(ScreenRect(panel), ScreenRect(placeholder)));

    // No call to the container follows, so the panel can only move because the container notices
    // the placeholder's change.
    SetWindowPos(placeholder, nullptr, 20, 60, 350, 250, SWP_NOZORDER);
    EXPECT_TRUE(Same(ScreenRect(panel), ScreenRect(placeholder)));

    // An unchanged placeholder does not move the panel again.
    MoveCounter counter;
    CContainedWindow watch(&counter, 0);
    // Hooked in after the moves above, so the count covers only the two repeats below.
    watch.SubclassWindow(panel);
    panels.LayoutPanel(id);
    SetWindowPos(placeholder, nullptr, 20, 60, 350, 250, SWP_NOZORDER);
    EXPECT_EQ(counter.count, 0);
    // The panel outlives counter and watch, so the hook must come off before they go out of scope.
    watch.UnsubclassWindow();
}

TEST_F(PanelsContainerTest, APanelWithoutDialogStaysEmpty) {
    PanelsContainer panels;
    const int id = panels.AddPanel(nullptr);
    panels.CreatePanel(id, owner, 1003, MakeNothing, nullptr);
    EXPECT_EQ(panels.GetPanelWindow(id), nullptr);
    EXPECT_FALSE(IsWindowVisible(placeholder));
    SetWindowPos(placeholder, nullptr, 0, 0, 10, 10,
                 SWP_NOZORDER);  // nothing to follow, nothing breaks
}

TEST_F(PanelsContainerTest, DestroyedPanelsNoLongerFollow) {
    PanelsContainer panels;
    const int id = panels.AddPanel(nullptr);
    panels.CreatePanel(id, owner, 1003, MakePanelDialog, nullptr);
    // Fetched beforehand, because the container gives out null for this id after DestroyPanels.
    HWND panel = panels.GetPanelWindow(id);
    const RECT before = ScreenRect(panel);
    panels.DestroyPanels();
    EXPECT_EQ(panels.GetPanelWindow(id), nullptr);
    SetWindowPos(placeholder, nullptr, 0, 0, 50, 50, SWP_NOZORDER);
    // Also shows that the window itself survives DestroyPanels: for a destroyed one, ScreenRect
    // would return zeros.
    EXPECT_TRUE(Same(ScreenRect(panel), before));
}

}  // namespace
