/*
 * Checks which pointer shape a Qt widget shows when a Win32 dialog answers WM_SETCURSOR. The
 * fixture's handler sets the cursor in `chosen` while the message names the window in
 * `chooseOver`, and leaves other messages to default handling. A test sets those two fields, sends
 * an enter or move event straight to a widget, and reads the shape back from that widget. Events
 * are delivered synchronously, so the result can be checked on the next line.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "platform/win_cursor.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

constexpr int kButton = 10;
constexpr int kEdit = 11;

void Enter(QWidget* widget, QPoint at) {
    QEnterEvent enter(at, widget->mapToGlobal(at), widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &enter);
}

void Move(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

Qt::CursorShape Shape(QWidget* widget) { return widget->cursor().shape(); }

class CursorTest : public ::testing::Test {
protected:
    CursorTest()
        : dialog({Item(WC_BUTTON, L"Go", kButton, BS_PUSHBUTTON, 5, 5, 40, 14),
                  Item(WC_EDIT, L"", kEdit, WS_BORDER, 5, 30, 60, 12)}) {
        // The handler reads `chooseOver` and `chosen` when a message arrives, so a test can change
        // them between two events. With `chooseOver` null no window matches and the default choice
        // applies.
        dialog.react = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
            if (msg != WM_SETCURSOR || reinterpret_cast<HWND>(wParam) != chooseOver) return false;
            SetCursor(chosen);
            // The handler's own return value only says the message was handled; TRUE as the
            // message result is what stops further cursor processing.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
            return true;
        };
        hwnd = dialog.CreateModeless();
        ShowWindow(hwnd, SW_SHOW);
        button = qtview::WidgetOf(GetDlgItem(hwnd, kButton));
        edit = qtview::WidgetOf(GetDlgItem(hwnd, kEdit));
        window = qtview::WidgetOf(hwnd);
    }
    // Runs while `dialog` and its handler still exist, as messages can arrive during destruction.
    ~CursorTest() override { DestroyWindow(hwnd); }

    TestDialog dialog;
    HWND chooseOver = nullptr;  // the window over which the dialog chooses `chosen`
    HCURSOR chosen = nullptr;
    HWND hwnd = nullptr;
    QWidget* button = nullptr;
    QWidget* edit = nullptr;
    QWidget* window = nullptr;
};

TEST(Cursors, SystemCursorsLoadAndSetCursorAnswersThePreviousOne) {
    for (const wchar_t* id : {IDC_ARROW, IDC_SIZEWE, IDC_SIZENS, IDC_HAND}) {
        HCURSOR cursor = LoadCursorW(nullptr, id);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(SystemCursorId(cursor), static_cast<int>(reinterpret_cast<std::uintptr_t>(id)));
    }
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(std::uintptr_t{1})), nullptr);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR before = SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(SetCursor(nullptr), hand);
    EXPECT_EQ(GetCursor(), nullptr);
    // Puts back the cursor found at the start, since the current cursor outlives this test.
    SetCursor(before);
}

TEST_F(CursorTest, AParentsHandlerDecidesTheShapeOverItsChild) {
    ASSERT_TRUE(button && edit && window);
    chooseOver = GetDlgItem(hwnd, kButton);
    chosen = LoadCursorW(nullptr, IDC_HAND);
    Enter(button, QPoint(2, 2));
    EXPECT_EQ(Shape(button), Qt::PointingHandCursor);

    // Moves decide again; the null cursor hides the pointer.
    chosen = nullptr;
    Move(button, QPoint(3, 3));
    EXPECT_EQ(Shape(button), Qt::BlankCursor);
    // Not while a button is held (the bar being dragged keeps its shape).
    chosen = LoadCursorW(nullptr, IDC_SIZEWE);
    // The sizing cursor is already chosen here, yet the blank shape from the step before must
    // stay; the next move without a button picks it up.
    Move(button, QPoint(4, 3), Qt::LeftButton);
    EXPECT_EQ(Shape(button), Qt::BlankCursor);
    Move(button, QPoint(5, 3));
    EXPECT_EQ(Shape(button), Qt::SizeHorCursor);

    // Once nothing chooses, the control's own shape is back.
    chooseOver = nullptr;
    Move(button, QPoint(6, 3));
    // Shape() would also report a cursor inherited from a parent, so the attribute is tested: the
    // button must have no cursor of its own.
    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));
}

TEST_F(CursorTest, AnEditGetsItsOwnBeamBackAfterAHandlersChoice) {
    ASSERT_TRUE(edit);
    const Qt::CursorShape own = Shape(edit);
    chooseOver = GetDlgItem(hwnd, kEdit);
    chosen = LoadCursorW(nullptr, IDC_SIZENS);
    Enter(edit, QPoint(2, 2));
    EXPECT_EQ(Shape(edit), Qt::SizeVerCursor);
    chooseOver = nullptr;
    Enter(edit, QPoint(2, 2));
    EXPECT_EQ(Shape(edit), own);
    EXPECT_EQ(own, Qt::IBeamCursor);
}

TEST_F(CursorTest, TheDialogShowsItsClassCursorAndCaptureStopsTheChoice) {
    ASSERT_TRUE(window);
    // A shape other than the expected arrow, so the check below passes only if the enter event
    // really changed it.
    window->setCursor(Qt::WaitCursor);
    const QPoint empty(window->width() - 3, window->height() - 3);
    ASSERT_EQ(window->childAt(empty), nullptr);
    Enter(window, empty);
    EXPECT_EQ(Shape(window), Qt::ArrowCursor);

    // The mouse is captured: the shape stays whatever is chosen.
    chooseOver = hwnd;
    chosen = LoadCursorW(nullptr, IDC_HAND);
    SetCapture(hwnd);
    Move(window, empty);
    EXPECT_EQ(Shape(window), Qt::ArrowCursor);
    ReleaseCapture();
    Move(window, empty);
    EXPECT_EQ(Shape(window), Qt::PointingHandCursor);
}

}  // namespace
