// The buttons on a top-level window's title bar follow its style, not the desktop's defaults.

#include "platform/display/qt_view.h"
#include "platform/window_geometry.h"
#include "tests/platform/display/test_dialog.h"

#include <gtest/gtest.h>

namespace {

// The order of the members matters: the tables and calls below fill them by position, so {true,
// true, false, false} reads as a title and a close button without either box.
struct TitleBar {
    bool title, close, minimize, maximize;
};

// Takes the answer from the Qt window flags and not from the Win32 style, so it tests the
// translation between the two. The widget is used unchecked: the window must already have one.
TitleBar TitleBarOf(HWND hwnd) {
    const Qt::WindowFlags flags = qtview::WidgetOf(hwnd)->windowFlags();
    return {flags.testFlag(Qt::WindowTitleHint), flags.testFlag(Qt::WindowCloseButtonHint),
            flags.testFlag(Qt::WindowMinimizeButtonHint),
            flags.testFlag(Qt::WindowMaximizeButtonHint)};
}

// Compares member by member with EXPECT, so one call reports each wrong button; the label tells
// which case of a loop failed.
void ExpectTitleBar(HWND hwnd, TitleBar want, const char* what) {
    const TitleBar got = TitleBarOf(hwnd);
    EXPECT_EQ(got.title, want.title) << what;
    EXPECT_EQ(got.close, want.close) << what;
    EXPECT_EQ(got.minimize, want.minimize) << what;
    EXPECT_EQ(got.maximize, want.maximize) << what;
}

}  // namespace

// Creates a window for each style twice, without and with an owner, since both must end up with
// the same buttons. The expected values hold two rules: boxes need the system menu, and nothing
// shows without a caption.
TEST(TitleBar, ButtonsFollowTheStyleForOwnedAndOwnerlessWindows) {
    const struct {
        const char* what;
        DWORD style;
        TitleBar want;
    } cases[] = {
        {"caption only (a progress dialog)", WS_POPUP | WS_CAPTION, {true, false, false, false}},
        {"system menu (a modal dialog)",
         WS_POPUP | WS_CAPTION | WS_SYSMENU,
         {true, true, false, false}},
        {"minimise box",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         {true, true, true, false}},
        {"both boxes (a main window)",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {true, true, true, true}},
        {"boxes without a system menu",
         WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {true, false, false, false}},
        {"popup without a caption",
         WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {false, false, false, false}},
    };
    // The owner is made once and destroyed after the loop, so it outlives the windows it owns.
    TestDialog ownerDialog({});
    HWND owner = ownerDialog.CreateModeless();
    for (const auto& c : cases) {
        for (HWND parent : {static_cast<HWND>(nullptr), owner}) {
            TestDialog dialog({}, 200, 100, c.style);
            HWND hwnd = dialog.CreateModeless(parent);
            ASSERT_NE(qtview::WidgetOf(hwnd), nullptr) << c.what;
            ShowWindow(hwnd, SW_SHOW);
            ExpectTitleBar(hwnd, c.want, c.what);
            DestroyWindow(hwnd);
        }
    }
    DestroyWindow(owner);
}

// The style changes between hiding and showing with no SWP_FRAMECHANGED sent, so the second
// ShowWindow alone has to bring the flags up to date.
TEST(TitleBar, AStyleChangedWhileHiddenShowsAtTheNextShowing) {
    TestDialog dialog({}, 200, 100,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(hwnd, SW_HIDE);
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      GetWindowLongPtrW(hwnd, GWL_STYLE) & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    ShowWindow(hwnd, SW_SHOW);
    ExpectTitleBar(hwnd, {true, true, false, false}, "boxes taken away");
    // Qt hides a widget when its window flags are set, so new flags must be followed by a real
    // showing.
    EXPECT_TRUE(qtview::WidgetOf(hwnd)->isVisible());
    DestroyWindow(hwnd);
}

// A borderless popup that starts to float (a video window) gets a frame, and loses it again.
TEST(TitleBar, APopupGivenACaptionGetsItsFrameBack) {
    TestDialog dialog({}, 200, 100, WS_POPUP);
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    // The pointer is read once and used to the end: the frame must come and go on this same
    // widget.
    QWidget* widget = qtview::WidgetOf(hwnd);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros passed below are ignored, and only the frame
    // is worked out again.
    constexpr UINT kFrameChanged = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                   SWP_NOACTIVATE;
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_CAPTION | WS_SYSMENU);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));  // not before it is told
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFrameChanged);
    EXPECT_FALSE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    ExpectTitleBar(hwnd, {true, true, false, false}, "floating");
    // The window was on the screen when its flags changed, so it must be shown again without
    // another ShowWindow.
    EXPECT_TRUE(widget->isVisible());
    SetWindowLongPtrW(hwnd, GWL_STYLE,
                      GetWindowLongPtrW(hwnd, GWL_STYLE) & ~(WS_CAPTION | WS_SYSMENU));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFrameChanged);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(widget->isVisible());
    DestroyWindow(hwnd);
}
