/*
 * Drives Win32-style windows and the Qt widgets behind them from both sides. Some tests send Qt
 * events or move the widget and record the window messages that result; others make Win32 calls
 * and read the state back from the window or its widget. Each test builds a TestDialog, creates it
 * modelessly and destroys it at the end, and those that watch the dialog's messages set its react
 * callback before creating it. Where a message may come later, PumpUntil waits for it; a condition
 * that is never true gives an unwanted message time to show up before a count is checked.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_drop_files.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What one WM_DROPFILES carried, copied out in the handler so that the checks can run afterwards.
// The handle is kept unfinished, so the test that receives it must call DragFinish itself.
struct Dropped {
    std::vector<std::wstring> paths;
    POINT point;
    BOOL inClient = FALSE;
    HDROP handle = nullptr;
};

// Delivers a drag entering and a drop at `at` of the given URLs, as the desktop would.
bool DropOn(QWidget* widget, const QList<QUrl>& urls, QPoint at) {
    // Both events hold only a pointer to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A widget that refuses the enter gets no drop, so a false result may come from either step.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

}  // namespace

// One drag passes through three stages: refused before DragAcceptFiles, accepted with its local
// files only, and refused again once acceptance is turned off. In between, the handle kept by the
// handler is queried directly, before and after DragFinish.
TEST(FileDrop, LocalFilesBecomeDropFilesThatTheReceiverReads) {
    TestDialog dialog({});
    std::vector<Dropped> drops;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg != WM_DROPFILES) return false;
        Dropped d;
        d.handle = reinterpret_cast<HDROP>(wParam);
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        UINT count = DragQueryFileW(d.handle, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // With no buffer the call returns the length without the terminator: 15 for "/tmp/a
            // clip.mp4". The second call is therefore told 16, and its terminator lands on the
            // null that the string already keeps after its last character.
            std::wstring path(DragQueryFileW(d.handle, i, nullptr, 0), L'\0');
            DragQueryFileW(d.handle, i, path.data(), static_cast<UINT>(path.size() + 1));
            d.paths.push_back(path);
        }
        d.inClient = DragQueryPoint(d.handle, &d.point);
        drops.push_back(d);
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);

    // Not accepting yet: the drag is refused.
    EXPECT_FALSE(DropOn(widget, {QUrl::fromLocalFile("/tmp/a.mp4")}, QPoint(3, 4)));

    // Acceptance shows as an extended style bit, which the next line reads back.
    DragAcceptFiles(hwnd, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Remote URLs are not files; a drag of nothing but them is refused too.
    EXPECT_FALSE(DropOn(widget, {QUrl("https://example.org/v.mp4")}, QPoint(3, 4)));
    // One local file is enough for the drag to be accepted. The remote URL between the two is left
    // out and the local ones keep their order.
    EXPECT_TRUE(DropOn(widget,
                       {QUrl::fromLocalFile("/tmp/a clip.mp4"), QUrl("https://example.org/v.mp4"),
                        QUrl::fromLocalFile(QString::fromWCharArray(L"/tmp/\u00e9t\u00e9.mkv"))},
                       QPoint(7, 9)));
    PumpUntil([&] { return !drops.empty(); });
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].paths,
              (std::vector<std::wstring>{L"/tmp/a clip.mp4", L"/tmp/\u00e9t\u00e9.mkv"}));
    // The point is in client coordinates, so the widget's (7, 9) arrives unchanged.
    EXPECT_EQ(drops[0].point.x, 7);
    EXPECT_EQ(drops[0].point.y, 9);
    EXPECT_TRUE(drops[0].inClient);

    HDROP handle = drops[0].handle;
    // A buffer too small takes what fits and its terminator; a bad index answers 0.
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    // Five places hold the four characters of "/tmp" and a terminator, and the answer counts only
    // the characters. As the buffer was filled with x, the comparison below holds only if the
    // terminator was really written.
    EXPECT_EQ(DragQueryFileW(handle, 0, small, 5), 4u);
    EXPECT_EQ(std::wstring(small), L"/tmp");
    // The drop holds two files, at indices 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(DragQueryFileW(handle, 2, nullptr, 0), 0u);
    DragFinish(handle);
    // A finished handle is stale, not read.
    EXPECT_EQ(DragQueryFileW(handle, 0xFFFFFFFFu, nullptr, 0), 0u);
    POINT p{};
    EXPECT_FALSE(DragQueryPoint(handle, &p));

    DragAcceptFiles(hwnd, FALSE);
    EXPECT_FALSE(DropOn(widget, {QUrl::fromLocalFile("/tmp/b.mp4")}, QPoint(3, 4)));
    DestroyWindow(hwnd);
}

// Four calls give two messages: the first show sends TRUE, the second finds the window visible
// already, the first hide sends FALSE and the second finds it hidden.
TEST(ShowWindow, TellsTheWindowOnlyWhenItsVisibilityChanges) {
    TestDialog dialog({});
    std::vector<WPARAM> told;
    // Visibility is sampled inside the handler, since afterwards nothing would tell whether the
    // message came before or after the change.
    std::vector<BOOL> visibleWhenTold;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_SHOWWINDOW) {
            told.push_back(wParam);
            visibleWhenTold.push_back(IsWindowVisible(hwnd));
        }
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    ASSERT_FALSE(IsWindowVisible(hwnd));
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(told, (std::vector<WPARAM>{TRUE, FALSE}));
    // Sent before the change takes effect.
    EXPECT_EQ(visibleWhenTold, (std::vector<BOOL>{FALSE, TRUE}));
    DestroyWindow(hwnd);
}

namespace {

// One left-button or move message, unpacked: keys is the wParam with its MK_ flags, and x and y
// are signed client coordinates.
struct SeenMouse {
    UINT msg;
    WPARAM keys;
    int x, y;
};
// Global because a window procedure is a plain function pointer and can capture nothing. The test
// clears it before installing the procedure.
std::vector<SeenMouse> g_buttonMouse;
WNDPROC g_buttonProc = nullptr;

// Stands in front of the button's own procedure: it records the messages of interest, then passes
// everything on, without which the button could lose its normal behaviour.
LRESULT RecordingButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The coordinate macros read each 16-bit half as signed: an x of -20 travels as 0xFFEC and
    // comes back as -20, not 65516.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE)
        g_buttonMouse.push_back({msg, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return CallWindowProcW(g_buttonProc, hwnd, msg, wParam, lParam);
}

// `button` is the one that caused the event and `buttons` are those held after it, so a move names
// no button and a release leaves its own out of `buttons`. The event goes straight to the widget
// with no hit test, which is why a point outside it can be sent.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(MouseInput, APushButtonsWindowHearsTheLeftButtonAndStillClicks) {
    TestDialog dialog({Item(WC_BUTTON, L"Bar", 20, BS_PUSHBUTTON, 5, 5, 40, 14)});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND button = GetDlgItem(hwnd, 20);
    g_buttonMouse.clear();
    g_buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingButtonProc)));
    QWidget* widget = qtview::WidgetOf(button);
    ASSERT_NE(widget, nullptr);

    // The button is pressed inside, dragged out to x -20, brought back to 6 and released inside,
    // which still counts as one click.
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(3, 4), Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, QPoint(-20, 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, QPoint(6, 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(6, 4), Qt::LeftButton, Qt::NoButton);
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(3, 4), Qt::RightButton,
              Qt::RightButton);  // not the left one
    PumpUntil([] { return g_buttonMouse.size() >= 4; });
    // Pumps on after the fourth message, so that one caused by the right button would be counted
    // below.
    PumpUntil([] { return false; });
    ASSERT_EQ(g_buttonMouse.size(), 4u);
    EXPECT_EQ(g_buttonMouse[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(g_buttonMouse[0].keys, MK_LBUTTON);
    EXPECT_EQ(g_buttonMouse[0].x, 3);
    EXPECT_EQ(g_buttonMouse[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(g_buttonMouse[1].x, -20);  // negative coordinates survive
    EXPECT_EQ(g_buttonMouse[3].msg, WM_LBUTTONUP);
    // The flags tell what is held after the event, so the release carries none.
    EXPECT_EQ(g_buttonMouse[3].keys, 0u);
    // Released over the button: Qt clicked it.
    EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(),
                         std::make_pair(20, int{BN_CLICKED})),
              1);
    DestroyWindow(hwnd);
}

// The react callback plays a window that snaps to the left edge. The first move lies out of its
// reach and is kept, the second is corrected, and the program's own move must not reach the
// callback at all.
TEST(DesktopMove, ATopLevelWindowMovedByTheDesktopHearsTheMoveAndMayPlaceItself) {
    TestDialog dialog({});
    std::vector<UINT> heard;
    RECT proposed{};
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_ENTERSIZEMOVE && msg != WM_MOVING && msg != WM_EXITSIZEMOVE) return false;
        heard.push_back(msg);
        if (msg == WM_MOVING) {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            // Copied before the snap below, so it holds the place the desktop proposed and not the
            // corrected one.
            proposed = *rect;
            // The handler answers by changing the rectangle in place. The right edge goes first
            // because it needs the old left: 12 to 212 becomes 0 to 200, the same width.
            if (rect->left < 20) {  // snaps to x 0
                rect->right -= rect->left;
                rect->left = 0;
            }
        }
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_TRUE(widget && widget->isWindow());
    RECT before;
    GetWindowRect(hwnd, &before);

    // Moving the widget directly stands for the desktop's move. The messages are checked without
    // pumping, so they have to arrive before move returns.
    widget->move(300, 200);  // not near: the window stays where the desktop put it
    EXPECT_EQ(heard, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE}));
    EXPECT_EQ(proposed.left, widget->geometry().x());
    EXPECT_EQ(proposed.top, widget->geometry().y());
    EXPECT_EQ(proposed.right - proposed.left, before.right - before.left);
    RECT now;
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, proposed.left);
    EXPECT_EQ(now.top, proposed.top);

    // Only the x is corrected. The new y stays, and both the window's rectangle and the widget's
    // geometry must show the result.
    widget->move(12, 210);  // near the left edge: the window puts itself on it
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.left, 0);
    EXPECT_EQ(now.top, proposed.top);
    EXPECT_EQ(widget->geometry().x(), 0);

    // A program's own move is not the user's.
    heard.clear();
    // The target x of 5 is within the snapping range, so a WM_MOVING sent by mistake would also
    // have shifted the window.
    SetWindowPos(hwnd, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(heard.empty());
    DestroyWindow(hwnd);
}

// Goes both ways round: ShowWindow must reach the widget, and the widget's own state changes must
// reach IsIconic. Nothing is pumped in between, so each side has to follow at once.
TEST(ShowWindow, MinimisedByTheProgramOrByTheDesktop) {
    TestDialog dialog({}, 200, 100, WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX);
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(widget->isMinimized());
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_FALSE(widget->isMinimized());
    // The user minimises and restores it on the desktop: the window's state follows.
    widget->showMinimized();
    EXPECT_TRUE(IsIconic(hwnd));
    widget->showNormal();
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
}

TEST(LayeredWindow, OpacityNeedsTheLayeredStyleAndReachesTheWidget) {
    TestDialog dialog({});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    // Starts at a value that neither later check expects, so 255 and 128 can only come from the
    // call.
    BYTE alpha = 0;
    EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA));
    EXPECT_FALSE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr));
    // The new bit is added to the current styles, since writing WS_EX_LAYERED alone would clear
    // the others.
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 255);  // opaque until set
    EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA));
    ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    // An alpha of 128 is an opacity of about 0.502; the tolerance allows for rounding on the way
    // to the widget.
    EXPECT_NEAR(qtview::WidgetOf(hwnd)->windowOpacity(), 128 / 255.0, 0.01);
    EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, 0, 255, LWA_ALPHA));
    EXPECT_NEAR(qtview::WidgetOf(hwnd)->windowOpacity(), 1.0, 0.01);
    DestroyWindow(hwnd);
    // The handle no longer names a window, so the call must fail.
    EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA));
}

// A TME_LEAVE request is good for one WM_MOUSELEAVE. The test follows it through being pending,
// answered, used up, withdrawn and made when the pointer is already outside.
TEST(MouseLeave, ARequestIsAnsweredOnceWhenThePointerLeaves) {
    TestDialog dialog({Item(WC_BUTTON, L"Bar", 20, BS_PUSHBUTTON, 5, 5, 40, 14)});
    int leaves = 0;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_MOUSELEAVE) ++leaves;
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    // The pointer has to be over the window before the request, or it would be answered at once,
    // as in the last part of the test.
    QCursor::setPos(widget->mapToGlobal(QPoint(150, 80)));
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    ASSERT_TRUE(TrackMouseEvent(&track));
    PumpUntil([] { return false; });
    EXPECT_EQ(leaves, 0);  // the pointer is still over it

    // A part of the window (its button) left is not the window left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(qtview::WidgetOf(GetDlgItem(hwnd, 20)), &leave);
    PumpUntil([] { return false; });
    EXPECT_EQ(leaves, 0);
    QApplication::sendEvent(widget, &leave);
    PumpUntil([&] { return leaves > 0; });
    // The first leave used up the request, so this one must bring no message.
    QApplication::sendEvent(widget, &leave);
    PumpUntil([] { return false; });
    EXPECT_EQ(leaves, 1);  // once per request

    // Withdrawn: nothing.
    ASSERT_TRUE(TrackMouseEvent(&track));
    // TME_CANCEL together with TME_LEAVE takes back the request made just above, so the leave that
    // follows finds nothing to answer.
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&track));
    QApplication::sendEvent(widget, &leave);
    PumpUntil([] { return false; });
    EXPECT_EQ(leaves, 1);

    // Asked while the pointer is elsewhere: answered at once.
    QCursor::setPos(widget->mapToGlobal(QPoint(-50, -50)));
    // The same structure is used again, so the cancel flag must be cleared or this would be
    // another withdrawal. No leave event is sent this time; the message has to come from the
    // request itself.
    track.dwFlags = TME_LEAVE;
    ASSERT_TRUE(TrackMouseEvent(&track));
    PumpUntil([&] { return leaves > 1; });
    EXPECT_EQ(leaves, 2);
    track.cbSize = 0;
    EXPECT_FALSE(TrackMouseEvent(&track));
    DestroyWindow(hwnd);
}

TEST(WindowFromPoint, FindsTheInnermostWindowUnderAScreenPoint) {
    TestDialog dialog({Item(WC_BUTTON, L"Bar", 20, BS_PUSHBUTTON, 5, 5, 40, 14)});
    HWND hwnd = dialog.CreateModeless();
    // Away from the screen's origin, client and screen coordinates differ, so mixing them up would
    // give a wrong window below.
    SetWindowPos(hwnd, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
    HWND button = GetDlgItem(hwnd, 20);
    RECT r;
    GetWindowRect(button, &r);
    EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), button);
    GetWindowRect(hwnd, &r);
    // The right and bottom edges lie just past the last pixel, so three pixels in is still the
    // dialog, and clear of the button.
    EXPECT_EQ(WindowFromPoint(POINT{r.right - 3, r.bottom - 3}), hwnd);
    EXPECT_EQ(WindowFromPoint(POINT{r.right + 500, r.bottom + 500}), nullptr);
    ShowWindow(hwnd, SW_HIDE);
    // The rectangle is still the one read while the window was shown: the same point finds nothing
    // once it is hidden.
    EXPECT_EQ(WindowFromPoint(POINT{r.right - 3, r.bottom - 3}), nullptr);
    DestroyWindow(hwnd);
}

TEST(CaptionDrag, APressOnTheCaptionMovesTheWindowUntilTheButtonIsUp) {
    TestDialog dialog({}, 200, 100, WS_POPUP);
    HWND hwnd = dialog.CreateModeless();
    SetWindowPos(hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    // The window moves during the drag, so the local position is worked out anew from the global
    // one for every event.
    const auto move = [&](QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    const auto origin = [&] {
        RECT r;
        GetWindowRect(hwnd, &r);
        return QPoint(r.left, r.top);
    };
    // Other parts of the frame do nothing here.
    QCursor::setPos(150, 120);
    // The message's lParam is 0, so the drag's starting point has to come from the cursor, set to
    // (150, 120) just above.
    SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION + 1, 0);
    move(QPoint(170, 140), Qt::LeftButton);
    EXPECT_EQ(origin(), QPoint(100, 100));

    SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    // From the press at (150, 120) the pointer has gone (30, -10), which takes the origin from
    // (100, 100) to (130, 90).
    move(QPoint(180, 110), Qt::LeftButton);
    EXPECT_EQ(origin(), QPoint(130, 90));
    // Now (-10, 10) from the press, so the origin is (90, 110), back past where it started.
    move(QPoint(140, 130), Qt::LeftButton);
    EXPECT_EQ(origin(), QPoint(90, 110));
    QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(QPoint(140, 130)),
                        QPoint(140, 130), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    // The release ended the drag, so a far move with no button held changes nothing.
    move(QPoint(300, 300), Qt::NoButton);
    EXPECT_EQ(origin(), QPoint(90, 110));
    EXPECT_EQ(widget->geometry().topLeft(), QPoint(90, 110));
    DestroyWindow(hwnd);
}
