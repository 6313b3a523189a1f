/*
 * Tests the trackbar from both sides: TBM_ messages set and read its range, position and
 * selection, and moves made on its QSlider must reach the dialog as WM_HSCROLL. Setting the
 * position by message stays silent, while user moves report a code for the kind of move followed
 * by TB_ENDTRACK. The last test puts a window procedure in front of the bar's own to see mouse
 * messages and hold back a press. That procedure shares its switch, its record and the old
 * procedure with the test through globals.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_trackbar.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One WM_HSCROLL taken apart: the code from the low word of wParam and the position from the high
// one. The comparison lets whole vectors be checked at once, order included.
struct ScrollCode {
    int code;
    int position;
    bool operator==(const ScrollCode&) const = default;
};

// A window procedure is a plain function and cannot capture locals, so the test talks to it
// through these globals.
bool g_keepPress = false;
std::vector<std::pair<UINT, int>> g_barMouse;  // message and x
// The bar's own procedure, kept when it is replaced, so that messages can be passed on to it.
WNDPROC g_barProc = nullptr;

// Sees the bar's mouse messages and, when asked, keeps its left-button presses from the bar.
LRESULT BarSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Records before deciding, so a press that is kept from the bar still appears in the list.
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN)
        g_barMouse.emplace_back(msg, GET_X_LPARAM(lParam));
    if (msg == WM_LBUTTONDOWN && g_keepPress) return 0;
    return CallWindowProcW(g_barProc, hwnd, msg, wParam, lParam);
}

int Centre(const RECT& r) { return (r.left + r.right) / 2; }

// Note the order: lParam comes before wParam, as most calls need just the first. The default TRUE
// is the redraw flag of the messages that set a position, range or selection.
LRESULT Send(HWND bar, UINT msg, LPARAM lParam, WPARAM wParam = TRUE) {
    return SendMessageW(bar, msg, wParam, lParam);
}

// Each step starts from the range and position the previous one left, so the order of the lines
// matters.
TEST(Trackbar, PositionAndSelectionStayInsideTheRange) {
    TestDialog dialog({Item(TRACKBAR_CLASSW, L"", 6, TBS_ENABLESELRANGE, 5, 5, 150, 12)});
    HWND hwnd = dialog.CreateModeless();
    HWND bar = GetDlgItem(hwnd, 6);
    EXPECT_EQ(Send(bar, TBM_GETRANGEMIN, 0), 0);
    EXPECT_EQ(Send(bar, TBM_GETRANGEMAX, 0), 100);
    // 100 / 5 = 20.
    EXPECT_EQ(Send(bar, TBM_GETPAGESIZE, 0), 20);  // a fifth of the range until it is set
    EXPECT_EQ(Send(bar, TBM_GETLINESIZE, 0), 1);

    // The packed range takes unsigned 16-bit ends.
    Send(bar, TBM_SETRANGE, MAKELPARAM(40000, 60000));
    // Read as signed 16-bit, 40000 would come out as -25536.
    EXPECT_EQ(Send(bar, TBM_GETRANGEMIN, 0), 40000);
    EXPECT_EQ(Send(bar, TBM_GETRANGEMAX, 0), 60000);
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 40000);  // the old position moved into the range
    struct Case {
        LPARAM set;
        LRESULT got;
    };
    // One value inside, one below, one above and a negative one. The last must go to the lower
    // end: taken as unsigned it would land on 60000.
    for (Case c : {Case{50000, 50000}, Case{5, 40000}, Case{70000, 60000}, Case{-1, 40000}}) {
        Send(bar, TBM_SETPOS, c.set);
        EXPECT_EQ(Send(bar, TBM_GETPOS, 0), c.got) << c.set;
    }

    // Ends set one by one take full 32-bit values and pull the position and selection along.
    Send(bar, TBM_SETRANGEMAX, 100000);
    Send(bar, TBM_SETPOS, 90000);
    Send(bar, TBM_SETSELSTART, 30000);
    Send(bar, TBM_SETSELEND, 200000);
    // The start of 30000 lies below the range and moves up to 40000; the end of 200000 moves down
    // to 100000.
    EXPECT_EQ(Send(bar, TBM_GETSELSTART, 0), 40000);
    EXPECT_EQ(Send(bar, TBM_GETSELEND, 0), 100000);
    Send(bar, TBM_SETRANGEMAX, 50000);
    // Lowering the upper end from 100000 to 50000 takes both the position of 90000 and the
    // selection's end with it.
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 50000);
    EXPECT_EQ(Send(bar, TBM_GETSELEND, 0), 50000);
    // A lower end above the upper one leaves a single position.
    Send(bar, TBM_SETRANGEMIN, 55000);
    // The lower end of 55000 passes the upper one of 50000 and wins: the position follows it, and
    // setting 0 afterwards changes nothing.
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 55000);
    Send(bar, TBM_SETPOS, 0);
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 55000);

    Send(bar, TBM_SETRANGE, MAKELPARAM(0, 1000));
    Send(bar, TBM_SETSEL, MAKELPARAM(100, 400));
    EXPECT_EQ(Send(bar, TBM_GETSELSTART, 0), 100);
    EXPECT_EQ(Send(bar, TBM_GETSELEND, 0), 400);
    Send(bar, TBM_CLEARSEL, 0);
    // Compares the two ends with each other, since a cleared selection is empty wherever it
    // stands.
    EXPECT_EQ(Send(bar, TBM_GETSELEND, 0) - Send(bar, TBM_GETSELSTART, 0), 0);

    // The setters answer the old value. It is 200 here, a fifth of the new range of 1000, so the
    // default follows the range until a size is set.
    EXPECT_EQ(Send(bar, TBM_SETPAGESIZE, 50), 200);
    EXPECT_EQ(Send(bar, TBM_GETPAGESIZE, 0), 50);
    EXPECT_EQ(Send(bar, TBM_SETLINESIZE, 5), 1);
    EXPECT_EQ(Send(bar, TBM_GETLINESIZE, 0), 5);
    EXPECT_TRUE(dialog.commands.empty());
    DestroyWindow(hwnd);
}

// Plays the arrow key, page and end actions, and a drag, then checks the exact codes. Codes other
// than the thumb ones carry position 0, so a parent has to ask for it with TBM_GETPOS.
TEST(Trackbar, TheUsersMovesReachTheParentAsScrollCodes) {
    TestDialog dialog({Item(TRACKBAR_CLASSW, L"", 7, TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE, 5,
                            5, 150, 12)});
    std::vector<ScrollCode> codes;
    // Declared before the handler, which captures it by reference, and filled in once the dialog
    // exists.
    HWND bar = nullptr;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_HSCROLL) return false;
        EXPECT_EQ(reinterpret_cast<HWND>(lParam), bar);
        codes.push_back({LOWORD(wParam), HIWORD(wParam)});
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    bar = GetDlgItem(hwnd, 7);
    auto* slider = qobject_cast<QSlider*>(qtview::WidgetOf(bar));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);

    // Messages move the bar silently.
    Send(bar, TBM_SETRANGE, MAKELPARAM(0, 200));
    Send(bar, TBM_SETLINESIZE, 5);
    Send(bar, TBM_SETPAGESIZE, 30);
    Send(bar, TBM_SETPOS, 100);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_TRUE(codes.empty());

    // An arrow key: a line towards the maximum, then the end of the move.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(slider, &right);
    // The key need not be handled within sendEvent, so queued messages are run until both codes
    // have come or the queue is empty.
    PumpUntil([&] { return codes.size() >= 2; });
    EXPECT_EQ(codes, (std::vector<ScrollCode>{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
    // One line of 5 from 100.
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 105);

    codes.clear();
    // triggerAction works at once, so no messages are pumped here. The page goes from 105 down to
    // 75, then the second action jumps to the maximum of 200.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(codes, (std::vector<ScrollCode>{
                         {TB_PAGEUP, 0}, {TB_ENDTRACK, 0}, {TB_BOTTOM, 0}, {TB_ENDTRACK, 0}}));
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 200);

    // Dragging the thumb: its positions while it moves, the last one and the end on release.
    codes.clear();
    // While the slider counts as held down, changes of its position are a drag; letting it go
    // sends the final position and the end.
    slider->setSliderDown(true);
    slider->setSliderPosition(40);
    slider->setSliderPosition(60);
    slider->setSliderDown(false);
    EXPECT_EQ(
        codes,
        (std::vector<ScrollCode>{
            {TB_THUMBTRACK, 40}, {TB_THUMBTRACK, 60}, {TB_THUMBPOSITION, 60}, {TB_ENDTRACK, 0}}));
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 60);

    // The slider is deleted after its window: a move it still makes then reaches nothing.
    QPointer<QSlider> outliving(slider);
    codes.clear();
    DestroyWindow(hwnd);
    // The QPointer turns null if the slider is deleted, so this makes sure the calls below still
    // have an object to act on.
    ASSERT_TRUE(outliving);
    outliving->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    outliving->setSliderDown(true);
    outliving->setSliderDown(false);
    EXPECT_TRUE(codes.empty());
}

// Checks the geometry first, because the mouse events further down are aimed with the channel
// rectangle read here.
TEST(Trackbar, ChannelAndThumbRectsAndPressesASubclassKeeps) {
    TestDialog dialog({Item(TRACKBAR_CLASSW, L"", 8, TBS_NOTICKS, 5, 5, 150, 14)});
    std::vector<ScrollCode> codes;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_HSCROLL) codes.push_back({LOWORD(wParam), HIWORD(wParam)});
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND bar = GetDlgItem(hwnd, 8);
    // The lower end stays 0, so pos / 1000 is the share of the channel the thumb has covered.
    Send(bar, TBM_SETRANGEMAX, 1000);
    RECT client, channel, thumb;
    GetClientRect(bar, &client);
    Send(bar, TBM_GETCHANNELRECT, reinterpret_cast<LPARAM>(&channel));
    ASSERT_FALSE(IsRectEmpty(&channel));
    EXPECT_GE(channel.left, client.left);
    EXPECT_LE(channel.right, client.right);
    // The thumb's centre runs along the channel from end to end.
    for (int pos : {0, 500, 1000}) {
        Send(bar, TBM_SETPOS, pos);
        Send(bar, TBM_GETTHUMBRECT, reinterpret_cast<LPARAM>(&thumb));
        ASSERT_FALSE(IsRectEmpty(&thumb)) << pos;
        // At 500 the centre is expected halfway along the channel; the 2 pixels allow for
        // rounding.
        EXPECT_NEAR(Centre(thumb), channel.left + (channel.right - channel.left) * pos / 1000, 2)
            << pos;
    }

    g_barMouse.clear();
    // The old procedure must be kept from this call, as the subclass hands on to it what it does
    // not hold back.
    g_barProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarSubclass)));
    QWidget* slider = qtview::WidgetOf(bar);
    // Aims at the middle of the channel's height. A move event names no button of its own, while a
    // press and a release name the left one; the buttons still held are passed separately.
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPoint at(x, (channel.top + channel.bottom) / 2);
        QMouseEvent event(type, at, slider->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    // A press kept by the subclass leaves the bar where it was.
    Send(bar, TBM_SETPOS, 0);
    g_keepPress = true;
    mouse(QEvent::MouseMove, channel.right - 5, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, channel.right - 5, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, channel.right - 5, Qt::NoButton);
    EXPECT_EQ(Send(bar, TBM_GETPOS, 0), 0);
    EXPECT_TRUE(codes.empty());
    // The release is missing because the subclass records just moves and presses.
    EXPECT_EQ(g_barMouse, (std::vector<std::pair<UINT, int>>{{WM_MOUSEMOVE, channel.right - 5},
                                                             {WM_LBUTTONDOWN, channel.right - 5}}));
    // Passed on, the bar acts on it.
    g_keepPress = false;
    mouse(QEvent::MouseButtonPress, channel.right - 5, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, channel.right - 5, Qt::NoButton);
    // Asks only that the bar moved, not how far: the distance depends on how it answers a press
    // beside the thumb.
    EXPECT_GT(Send(bar, TBM_GETPOS, 0), 0);
    EXPECT_FALSE(codes.empty());
    DestroyWindow(hwnd);
}

}  // namespace
