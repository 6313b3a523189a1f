/*
 * Exercises layouts that move or stretch a dialog's controls by the amount the dialog has changed
 * since the layout was initialised, through both the CDialogResize map and the rule list of
 * DialogResize. The tests measure children in client coordinates, resize the window and compare
 * edges with the expected shift. Others check that track size limits given by WM_GETMINMAXINFO
 * bind the window and its Qt widget alike, and that the corner grip follows, hides and drags.
 * Initialisation has to come before the resize, because it fixes the size that growth is measured
 * from.
 */
#include "platform/display/c_dialog_resize.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"

#include <QSizeGrip>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The map stretches 10 both ways, moves the OK button right and down, and moves 11 right while
// stretching its height. `m_hWnd` must be set before DlgResize_Init, since that call is given no
// window.
struct Resizing : CDialogResize<Resizing> {
    HWND m_hWnd = nullptr;
    BEGIN_DLGRESIZE_MAP(Resizing)
    DLGRESIZE_CONTROL(10, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(IDOK, DLSZ_MOVE_X | DLSZ_MOVE_Y)
    DLGRESIZE_CONTROL(11, DLSZ_MOVE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(99, DLSZ_MOVE_X)  // no such control
    END_DLGRESIZE_MAP()
};

RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // A RECT is two consecutive points, so mapping 2 of them from the screen (null) turns both
    // corners into the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

SIZE WindowSize(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

HWND Child(HWND parent, int x, int y, int w, int h, int id) {
    // For a child window the menu argument carries the control id; the cast through intptr_t
    // widens the int to pointer size first.
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           nullptr);
}

// A sizeable dialog whose resize support is set up in WM_INITDIALOG with the options.
struct SizeableDialog {
    explicit SizeableDialog(DialogResize::Options options)
        : dialog({Item(WC_BUTTON, L"list", 10, 0, 5, 5, 100, 50)}, 200, 100,
                 WS_POPUP | WS_CAPTION | WS_THICKFRAME) {
        // Messages reach the handler after the constructor has returned, so `options` is captured
        // by value. `resize` is already constructed when WM_INITDIALOG runs, because members are
        // built before this body.
        dialog.react = [this, options](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg == WM_INITDIALOG)
                resize.Init(hwnd, {{10, DialogResize::SizeX | DialogResize::SizeY}}, options);
            LRESULT result = 0;
            if (!resize.ProcessMessage(msg, wParam, lParam, result)) return false;
            // The LRESULT has to go through DWLP_MSGRESULT, since the handler itself can only
            // answer handled or not.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
            return true;
        };
        hwnd = dialog.CreateModeless();
        initial = WindowSize(hwnd);
    }
    ~SizeableDialog() { DestroyWindow(hwnd); }

    TestDialog dialog;
    DialogResize resize;
    HWND hwnd = nullptr;
    SIZE initial{};
};

}  // namespace

TEST(DialogResize, ControlsFollowTheDialogsSizeButNotBelowItsTemplate) {
    TestDialog dialog({Item(WC_BUTTON, L"list", 10, 0, 5, 5, 100, 50),
                       Item(WC_BUTTON, L"OK", IDOK, 0, 150, 80, 40, 14),
                       Item(WC_BUTTON, L"side", 11, 0, 150, 5, 40, 50)});
    Resizing resizing;
    int unhandledSizes = 0;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            resizing.m_hWnd = hwnd;
            resizing.DlgResize_Init();
        }
        LRESULT result = 0;
        // A WM_SIZE that arrives before WM_INITDIALOG is skipped, because `m_hWnd` is still null
        // and no layout exists. A false return counts as unhandled even if the controls were laid
        // out.
        if (msg == WM_SIZE && resizing.m_hWnd &&
            !resizing.ProcessWindowMessage(hwnd, msg, wParam, lParam, result))
            ++unhandledSizes;
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT list = Place(hwnd, 10), ok = Place(hwnd, IDOK), side = Place(hwnd, 11);
    RECT window{};
    GetWindowRect(hwnd, &window);
    // SetWindowPos takes the outer size, so the frame is added to the wanted client size. With a
    // client 300 wide in a window 306 wide, frameX is 6, and asking for 300 + 30 + 6 grows the
    // client by exactly 30.
    const int frameX = (window.right - window.left) - client.right;
    const int frameY = (window.bottom - window.top) - client.bottom;

    SetWindowPos(hwnd, nullptr, 0, 0, client.right + 30 + frameX, client.bottom + 20 + frameY,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(unhandledSizes, 1);  // the dialog's own map still sees WM_SIZE
    ExpectRect(Place(hwnd, 10), list.left, list.top, list.right + 30, list.bottom + 20);
    ExpectRect(Place(hwnd, IDOK), ok.left + 30, ok.top + 20, ok.right + 30, ok.bottom + 20);
    ExpectRect(Place(hwnd, 11), side.left + 30, side.top, side.right + 30, side.bottom + 20);

    // Smaller than the template: the template's layout stays.
    SetWindowPos(hwnd, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
    // These rectangles were measured before the dialog grew, so the earlier shift of 30 and 20 has
    // to be undone completely.
    ExpectRect(Place(hwnd, 10), list.left, list.top, list.right, list.bottom);
    ExpectRect(Place(hwnd, IDOK), ok.left, ok.top, ok.right, ok.bottom);
    DestroyWindow(hwnd);
}

TEST(DialogResize, ControlsFollowTheirRules) {
    HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    Child(dialog, 0, 0, 400, 40, 1);      // width follows
    Child(dialog, 10, 50, 380, 200, 2);   // width and height follow
    Child(dialog, 100, 260, 200, 30, 3);  // centred, moves down
    Child(dialog, 300, 270, 90, 20, 4);   // moves right and down
    Child(dialog, 5, 5, 5, 5, 5);         // not listed: stays
    DialogResize resize;
    // The popup has no frame, so 400 by 300 is its client size too, and Init takes it as the base
    // for growth.
    resize.Init(dialog, {{1, DialogResize::SizeX},
                         {2, DialogResize::SizeX | DialogResize::SizeY},
                         {3, DialogResize::CenterX | DialogResize::MoveY},
                         {4, DialogResize::MoveX | DialogResize::MoveY},
                         {99, DialogResize::SizeX}});  // no such control
    SetWindowPos(dialog, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    // Nothing forwards this window's messages to `resize`, so the layout has to be run by hand
    // after the size changes.
    resize.Layout();

    struct Expect {
        int id;
        RECT rect;
    };
    // Growth is 100 both ways. Control 2 ends at 10 + 380 + 100 = 490 and 50 + 200 + 100 = 350.
    // Control 3 is centred by half the growth, so its left goes from 100 to 150, while its top
    // moves the full 100 from 260 to 360.
    const Expect expected[] = {
        {1, {0, 0, 500, 40}},      {2, {10, 50, 490, 350}}, {3, {150, 360, 350, 390}},
        {4, {400, 370, 490, 390}}, {5, {5, 5, 10, 10}},
    };
    for (const Expect& e : expected) {
        const RECT r = Place(dialog, e.id);
        EXPECT_EQ(r.left, e.rect.left) << e.id;
        EXPECT_EQ(r.top, e.rect.top) << e.id;
        EXPECT_EQ(r.right, e.rect.right) << e.id;
        EXPECT_EQ(r.bottom, e.rect.bottom) << e.id;
    }
    // Without a minimum track size the controls follow a smaller dialog too.
    SetWindowPos(dialog, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    resize.Layout();
    // Growth is now 300 - 400 = -100, measured from the initial width and not from the last
    // layout, so 400 - 100 leaves 300.
    EXPECT_EQ(Place(dialog, 1).right, 300);
    DestroyWindow(dialog);
}

TEST(DialogResize, TheInitialSizeIsTheSmallestTheDialogTakes) {
    SizeableDialog sizeable({/*gripper=*/false, /*minTrackSize=*/true});
    HWND hwnd = sizeable.hwnd;
    const SIZE initial = sizeable.initial;
    // Makes sure the width of 20 requested below really lies under the limit.
    ASSERT_GT(initial.cx, 50);

    // The program's own requests are kept within the limit, in each direction separately.
    SetWindowPos(hwnd, nullptr, 0, 0, 20, initial.cy + 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(hwnd).cx, initial.cx);
    EXPECT_EQ(WindowSize(hwnd).cy, initial.cy + 40);
    SetWindowPos(hwnd, nullptr, 0, 0, initial.cx + 30, 5, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(hwnd).cx, initial.cx + 30);
    EXPECT_EQ(WindowSize(hwnd).cy, initial.cy);

    // The widget takes the limit when shown, so the user cannot drag it smaller either.
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSize(), QSize(initial.cx, initial.cy));
    // Resizes through Qt instead of SetWindowPos; the window's own rectangle must agree with the
    // clamped widget.
    widget->resize(10, 10);
    EXPECT_EQ(WindowSize(hwnd).cx, initial.cx);
    EXPECT_EQ(WindowSize(hwnd).cy, initial.cy);
}

TEST(DialogResize, WithoutTheOptionOrASizingFrameNothingIsLimited) {
    SizeableDialog sizeable({/*gripper=*/false, /*minTrackSize=*/false});
    SetWindowPos(sizeable.hwnd, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(sizeable.hwnd).cx, 30);

    // A popup without a sizing frame is never asked.
    int asked = 0;
    TestDialog fixed({}, 100, 50, WS_POPUP | WS_CAPTION);
    // The handler is in place before creation, so the count covers creating, resizing and showing
    // the window.
    fixed.react = [&](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_GETMINMAXINFO) ++asked;
        return false;
    };
    HWND hwnd = fixed.CreateModeless();
    SetWindowPos(hwnd, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(WindowSize(hwnd).cx, 30);
    DestroyWindow(hwnd);
}

TEST(DialogResize, AWindowsMaximumTrackSizeHoldsAndCannotFallBelowItsMinimum) {
    struct Limits {
        POINT min, max;
    } limits{{100, 80}, {300, 200}};
    WNDCLASSEXW wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_GETMINMAXINFO) {
            // A lambda used as a window procedure cannot capture, so the limits come through the
            // window's user data. That pointer is null until it is set after CreateWindowExW, so
            // messages sent during creation leave the defaults alone.
            auto* limits = reinterpret_cast<Limits*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            if (limits) {
                info->ptMinTrackSize = limits->min;
                info->ptMaxTrackSize = limits->max;
            }
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    wc.lpszClassName = L"MinMaxTestWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, L"MinMaxTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 150, 100,
                                nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&limits));
    SetWindowPos(hwnd, nullptr, 0, 0, 1000, 1000, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(hwnd).cx, 300);
    EXPECT_EQ(WindowSize(hwnd).cy, 200);
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->maximumSize(), QSize(300, 200));

    limits.max = {50, 50};  // below the minimum: the minimum wins
    // The procedure reads `limits` whenever it is asked, so changing the struct is enough. A
    // request of 10 by 10 ends at 100 by 80, and not at the maximum of 50.
    SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(hwnd).cx, 100);
    EXPECT_EQ(WindowSize(hwnd).cy, 80);
    DestroyWindow(hwnd);
    UnregisterClassW(L"MinMaxTestWindow", nullptr);
}

TEST(DialogResize, TheGripSitsInTheCornerAndHidesWhileMaximised) {
    SizeableDialog sizeable({/*gripper=*/true, /*minTrackSize=*/true});
    HWND hwnd = sizeable.hwnd;
    HWND grip = GetDlgItem(hwnd, DialogResize::kGripperId);
    ASSERT_NE(grip, nullptr);
    EXPECT_NE(qobject_cast<QSizeGrip*>(qtview::WidgetOf(grip)), nullptr);
    RECT client{};
    GetClientRect(hwnd, &client);
    ExpectRect(Place(hwnd, DialogResize::kGripperId), client.right - DialogResize::kGripperSize,
               client.bottom - DialogResize::kGripperSize, client.right, client.bottom);

    SetWindowPos(hwnd, nullptr, 0, 0, sizeable.initial.cx + 40, sizeable.initial.cy + 20,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(Place(hwnd, DialogResize::kGripperId).right, client.right);
    EXPECT_EQ(Place(hwnd, DialogResize::kGripperId).bottom, client.bottom);
    EXPECT_TRUE(IsWindowVisible(grip));

    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_FALSE(IsWindowVisible(grip));
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(grip));

    // The same when the desktop maximises and restores the window.
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    widget->showMaximized();
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_FALSE(IsWindowVisible(grip));
    widget->showNormal();
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_TRUE(IsWindowVisible(grip));

    // Made once, even when the layout is taken again.
    sizeable.resize.Init(hwnd, {}, {/*gripper=*/true, /*minTrackSize=*/false});
    int grips = 0;
    // Counts children by id, because GetDlgItem would find the first grip and not reveal a second.
    for (HWND w = GetWindow(hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgCtrlID(w) == DialogResize::kGripperId) ++grips;
    EXPECT_EQ(grips, 1);
}

// Dragging the grip down grows the window downwards and dragging it up shrinks it back, its top
// edge staying, also once the desktop has maximised and restored the window: the window is laid
// out at its restored size before the desktop's restored size reaches its widget.
TEST(DialogResize, TheGripSizesTheLowerRightCornerAlsoAfterTheDesktopRestoredTheWindow) {
    SizeableDialog sizeable({/*gripper=*/true, /*minTrackSize=*/true});
    HWND hwnd = sizeable.hwnd;
    // Room above and below, so that a grip taking itself for a top corner would move the top.
    SetWindowPos(hwnd, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    QWidget* grip = qtview::WidgetOf(GetDlgItem(hwnd, DialogResize::kGripperId));
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    // The widget has the window's size.
    auto settled = [&] {
        // Size changes between window and widget may arrive through events, so this runs the event
        // loop until both agree. It gives false when the wait times out.
        return QTest::qWaitFor([&] {
            RECT r{};
            GetWindowRect(hwnd, &r);
            return widget->width() == r.right - r.left && widget->height() == r.bottom - r.top;
        });
    };
    // Pressed on the grip, moved and released in the window's coordinates, which the drag does not
    // move.
    auto drag = [&](int dy) {
        const QPoint at = grip->rect().center();
        // The target is worked out before the press, while the grip is still at its old place,
        // since the grip travels with the corner as the window grows.
        const QPoint to = grip->mapTo(widget, at) + QPoint(0, dy);
        QTest::mousePress(grip, Qt::LeftButton, {}, at);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
        EXPECT_TRUE(settled());
    };
    struct Case {
        const char* how;
        std::function<void()> before;
    };
    // Both cases run on the same window in this order, so the first must leave it at its initial
    // height; its drag up does that.
    const Case cases[] = {
        {"as shown", [] {}},
        {"after the desktop maximised and restored it",
         [&] {
             widget->showMaximized();
             // A failed ASSERT leaves only this lambda, not the test; the loop checks `settled`
             // again afterwards.
             ASSERT_TRUE(QTest::qWaitFor([&] { return IsZoomed(hwnd) && settled(); }));
             widget->showNormal();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !IsZoomed(hwnd) && settled(); }));
         }},
    };
    for (const Case& c : cases) {
        c.before();
        ASSERT_TRUE(settled()) << c.how;
        const QRect start = widget->geometry();
        ASSERT_EQ(start.height(), sizeable.initial.cy) << c.how;
        drag(30);
        EXPECT_EQ(widget->geometry().top(), start.top()) << c.how;
        EXPECT_EQ(widget->height(), start.height() + 30) << c.how;
        // Goes from the initial height + 30 back to the initial height, which is also the minimum,
        // so the limit is reached but not crossed.
        drag(-30);
        EXPECT_EQ(widget->geometry().top(), start.top()) << c.how;
        EXPECT_EQ(widget->height(), start.height()) << c.how;
    }
}

TEST(DialogResize, AScrollBarOtherThanTheGripIsRefused) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(CreateWindowExW(0, WC_SCROLLBAR, nullptr, WS_CHILD, 0, 0, 10, 50, parent, nullptr,
                              nullptr, nullptr),
              nullptr);
    DestroyWindow(parent);
}
