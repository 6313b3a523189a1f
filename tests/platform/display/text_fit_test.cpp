#include "platform/display/dialog_resize.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kLongText[] =
    L"Add number to end of the file name e.g. 'mysong.mp3' will be renamed to 'mysong (1).mp3'";

RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

QWidget* Shown(HWND dialog, int id) { return qtview::WidgetOf(GetDlgItem(dialog, id)); }

// The whole text of a button shows in its widget: the style's frame and margins on both sides.
void ExpectButtonTextFits(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    ASSERT_TRUE(button);
    EXPECT_GT(widget->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
        << button->text().toStdString();
}

}  // namespace

// A template measured for a narrower font: each text takes the room it needs, the widgets on the
// screen as well as the windows' records, and the dialog grows around what grew.
TEST(TextFit, ATemplatesTextsTakeTheRoomTheyNeed) {
    TestDialog dialog(
        {Item(WC_STATIC, kLongText, 10, SS_LEFT, 20, 38, 100, 16),
         Item(WC_BUTTON, L"Ausblenden und mehr", 11, BS_PUSHBUTTON, 160, 5, 40, 11),
         Item(WC_BUTTON, L"A check box with a long text", 12, BS_AUTOCHECKBOX, 5, 5, 40, 10),
         Item(WC_STATIC, L"Fits", 13, SS_LEFT, 5, 20, 40, 8)},
        200, 61);
    HWND hwnd = dialog.CreateModeless();
    ASSERT_TRUE(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);

    // The wrapping text grows downwards to all its lines; the dialog keeps the margin below it.
    auto* label = qobject_cast<QLabel*>(Shown(hwnd, 10));
    ASSERT_TRUE(label);
    const RECT text = Place(hwnd, 10);
    EXPECT_GE(text.bottom - text.top, label->heightForWidth(text.right - text.left));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(label->heightForWidth(label->width()),
              2 * label->fontMetrics().height());  // more than the template's two lines
    RECT templ{0, 38 + 16, 200, 61};  // the label's bottom and the dialog's, in the template
    MapDialogRect(hwnd, &templ);
    EXPECT_GT(client.bottom, templ.bottom);
    EXPECT_GE(client.bottom - text.bottom, templ.bottom - templ.top - 1);

    // The button on the right edge grows to the left and keeps that edge.
    const RECT button = Place(hwnd, 11);
    EXPECT_GE(button.right, client.right - 4);
    ExpectButtonTextFits(Shown(hwnd, 11));
    EXPECT_EQ(
        Shown(hwnd, 11)->geometry(),
        QRect(button.left, button.top, button.right - button.left, button.bottom - button.top));

    // The check box grows to the right; a text that fits keeps its template's size.
    EXPECT_GE(Shown(hwnd, 12)->width(), Shown(hwnd, 12)->sizeHint().width());
    EXPECT_EQ(Place(hwnd, 12).left, Place(hwnd, 13).left);
    const RECT fits = Place(hwnd, 13);
    EXPECT_EQ(fits.right - fits.left, Shown(hwnd, 13)->width());
    EXPECT_LT(Shown(hwnd, 13)->width(), 40 * 13 / 4);
    DestroyWindow(hwnd);
}

// A text set later (a translated Hide becoming Show and back) fits too, and the resize map keeps
// the room when it lays the dialog out again.
TEST(TextFit, ATextSetLaterFitsAndTheLayoutKeepsItsRoom) {
    TestDialog dialog({Item(WC_BUTTON, L"Hide", 11, BS_PUSHBUTTON, 160, 5, 40, 11)}, 200, 61,
                      WS_POPUP | WS_CAPTION | WS_THICKFRAME);
    DialogResize resize;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) resize.Init(hwnd, {{11, DialogResize::MoveX}});
        LRESULT result = 0;
        resize.ProcessMessage(msg, wParam, lParam, result);
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    ASSERT_TRUE(hwnd);
    const RECT before = Place(hwnd, 11);

    SetWindowTextW(GetDlgItem(hwnd, 11), L"Ausblenden der Einstellungen");
    RECT after = Place(hwnd, 11);
    EXPECT_EQ(after.right, before.right);
    EXPECT_LT(after.left, before.left);
    ExpectButtonTextFits(Shown(hwnd, 11));

    RECT window{};
    GetWindowRect(hwnd, &window);
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left + 50, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    after = Place(hwnd, 11);
    EXPECT_EQ(after.right, before.right + 50);
    ExpectButtonTextFits(Shown(hwnd, 11));
    DestroyWindow(hwnd);
}
