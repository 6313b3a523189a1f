/*
 * Runs small dialogs built from item lists through layout, focus, modal loops and closing. A
 * handler in `react` sees the messages, and `commands` collects control notifications as id and
 * code pairs. RunModal does not return until the dialog ends, so the modal tests drive themselves
 * from inside: several post a first WM_APP from WM_INITDIALOG, and a step that needs a successor
 * posts its message behind the key, so the key is handled before the next step looks. Modeless
 * tests work on the window handle and destroy it themselves.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "platform/ui_script.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

RECT RectIn(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT origin;
    ClientToScreen(dialog, &origin);
    return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

}  // namespace

TEST(Dialog, ControlsSitWhereTheTemplateInDialogUnitsPutsThem) {
    TestDialog dialog(
        {Item(WC_STATIC, L"Name", 10, 0, 7, 7, 40, 8),
         Item(WC_EDIT, L"", 11, WS_TABSTOP, 50, 7, 100, 12),
         Item(WC_BUTTON, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 80, 50, 14)});
    HWND hwnd = dialog.CreateModeless();
    ASSERT_TRUE(hwnd);
    RECT label = RectIn(hwnd, 10), edit = RectIn(hwnd, 11), ok = RectIn(hwnd, IDOK);
    // Same row, edit to the right of the label, button below both.
    EXPECT_EQ(label.top, edit.top);
    // The - 1 also accepts an edit that starts exactly at the label's right edge. In template
    // units the label ends at 7 + 40 = 47 and the edit starts at 50.
    EXPECT_GT(edit.left, label.right - 1);
    EXPECT_GT(ok.top, edit.bottom);
    // MapDialogRect converts the template's units the same way.
    RECT units{50, 7, 150, 19};
    // The rectangle repeats the edit's template entry as edges: 50 + 100 = 150 across and 7 + 12 =
    // 19 down, so the converted edges must match the real control.
    ASSERT_TRUE(MapDialogRect(hwnd, &units));
    EXPECT_EQ(units.left, edit.left);
    EXPECT_EQ(units.right, edit.right);
    EXPECT_EQ(units.bottom, edit.bottom);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_GT(client.right, ok.right);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(hwnd, 11)), 11);
    DestroyWindow(hwnd);
}

TEST(Dialog, TabEnterAndEscapeNavigateAndEnd) {
    TestDialog dialog({Item(WC_EDIT, L"", 11, WS_TABSTOP, 5, 5, 80, 12),
                       Item(WC_BUTTON, L"Off", 12, WS_TABSTOP | WS_DISABLED, 5, 20, 50, 14),
                       Item(WC_BUTTON, L"Go", 13, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14),
                       Item(WC_BUTTON, L"Cancel", IDCANCEL, WS_TABSTOP, 60, 40, 50, 14)});
    std::vector<int> focusSeen;
    int step = 0;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_INITDIALOG) {
            // Posted, not done here, so the first step runs from the modal loop after
            // initialisation is finished.
            PostMessageW(hwnd, WM_APP, 0, 0);
            return false;
        }
        if (msg == WM_APP) {
            focusSeen.push_back(GetDlgCtrlID(GetFocus()));
            if (step++ == 0) {
                // The first tab stop has the focus; Tab skips the disabled button.
                PostKey(GetFocus(), VK_TAB);
                PostMessageW(hwnd, WM_APP, 0, 0);
            } else {
                // Enter in the edit presses the default button.
                SetFocus(GetDlgItem(hwnd, 11));
                PostKey(GetFocus(), VK_RETURN);
            }
            return true;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == 13) {
            // Ends the chain: Escape arrives as a click on IDCANCEL, which closes the dialog with
            // that result.
            PostKey(GetFocus(), VK_ESCAPE);
            return true;
        }
        return false;
    };
    EXPECT_EQ(dialog.RunModal(), IDCANCEL);
    ASSERT_EQ(focusSeen.size(), 2u);
    EXPECT_EQ(focusSeen[0], 11);
    EXPECT_EQ(focusSeen[1], 13);
    // The edit gets the focus at the start, loses it to Tab and gets it back before Enter; then
    // come the clicks from Enter and Escape. Button 13 gaining and losing the focus adds no entry.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{11, EN_SETFOCUS},
                                                                 {11, EN_KILLFOCUS},
                                                                 {11, EN_SETFOCUS},
                                                                 {13, BN_CLICKED},
                                                                 {IDCANCEL, BN_CLICKED}}));
}

TEST(Dialog, TypedKeysReachTheEditThroughTheQueue) {
    TestDialog dialog({Item(WC_EDIT, L"", 11, WS_TABSTOP, 5, 5, 80, 12)});
    HWND hwnd = dialog.CreateModeless();
    HWND edit = GetDlgItem(hwnd, 11);
    // Drops what creation recorded, so the final check sees only what the typed key causes.
    dialog.commands.clear();
    QWidget* widget = qtview::WidgetOf(edit);
    ASSERT_TRUE(widget);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(widget, &press);
    // Nothing reached the edit yet: the key waits in the queue as WM_KEYDOWN.
    EXPECT_EQ(GetWindowTextLengthW(edit), 0);
    PumpUntil([&] { return GetWindowTextLengthW(edit) == 1; });
    wchar_t text[8];
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"x");
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{11, EN_CHANGE}}));
    DestroyWindow(hwnd);
}

TEST(Dialog, NestedModalDialogsStillDeliverTimers) {
    int ticks = 0;
    TestDialog inner({Item(WC_BUTTON, L"OK", IDOK, WS_TABSTOP, 5, 5, 50, 14)});
    TestDialog outer({Item(WC_BUTTON, L"OK", IDOK, WS_TABSTOP, 5, 5, 50, 14)});
    INT_PTR innerResult = 0;
    outer.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) {
            SetTimer(hwnd, 7, 10, nullptr);
            PostMessageW(hwnd, WM_APP, 0, 0);
        }
        if (msg == WM_APP) {
            // This call blocks inside the outer handler, so until it returns the inner dialog's
            // loop has to dispatch the outer timer.
            innerResult = inner.RunModal(hwnd);
            EndDialog(hwnd, 42);
            return true;
        }
        // The outer dialog's timer runs while the inner dialog's loop is the one running.
        if (msg == WM_TIMER) ++ticks;
        return false;
    };
    inner.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) SetTimer(hwnd, 1, 10, nullptr);
        // The inner dialog ends only once the outer timer has ticked three times; without those
        // ticks both loops would keep running and the test would hang instead of failing.
        if (msg == WM_TIMER && ticks >= 3) EndDialog(hwnd, 5);
        return false;
    };
    EXPECT_EQ(outer.RunModal(), 42);
    EXPECT_EQ(innerResult, 5);
    EXPECT_GE(ticks, 3);
}

TEST(Dialog, ScriptedAnswerEndsAModalDialogAndQuitPassesThrough) {
    // The answer is queued before the dialog runs, and RunModal then returns 7 without a button
    // being pressed.
    uiscript::PushAnswer("dialog", L"7");
    TestDialog dialog({Item(WC_BUTTON, L"OK", IDOK, WS_TABSTOP, 5, 5, 50, 14)});
    EXPECT_EQ(dialog.RunModal(), 7);
    uiscript::Reset();

    TestDialog quitting({});
    quitting.react = [](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) PostQuitMessage(3);
        return false;
    };
    // The modal loop ends with -1 on the quit request but must leave WM_QUIT for the loop outside,
    // with its exit code of 3.
    EXPECT_EQ(quitting.RunModal(), -1);
    MSG msg;
    // Removing it also keeps the quit request from ending the loops of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(Dialog, CloseBoxSendsCancelAndOwnerIsDisabledMeanwhile) {
    TestDialog owner({}, 100, 50);
    HWND ownerHwnd = owner.CreateModeless();
    TestDialog dialog({Item(WC_BUTTON, L"Cancel", IDCANCEL, WS_TABSTOP, 5, 5, 50, 14)}, 200, 100,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU);
    bool ownerDisabled = false;
    bool dialogUsable = false;
    bool captionButtons = false;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        // The checks are made here because the dialog is still modal at this point; after RunModal
        // returns the owner is enabled again. The flags start false, so a command that never comes
        // fails the test.
        if (msg == WM_COMMAND) {
            ownerDisabled = !IsWindowEnabled(ownerHwnd);
            // The owned dialog and its button take the mouse and keys, though Qt disables a
            // widget's windows with it.
            QWidget* button = qtview::WidgetOf(GetDlgItem(hwnd, IDCANCEL));
            dialogUsable = qtview::WidgetOf(hwnd)->isEnabled() && button->isEnabled();
            // A dialog's caption offers what its style asks for: the close box, no minimize or
            // maximize.
            const Qt::WindowFlags flags = qtview::WidgetOf(hwnd)->windowFlags();
            captionButtons = (flags & Qt::WindowCloseButtonHint) &&
                             !(flags & Qt::WindowMinimizeButtonHint) &&
                             !(flags & Qt::WindowMaximizeButtonHint);
        }
        return false;
    };
    EXPECT_EQ(dialog.RunModal(ownerHwnd), IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(dialogUsable);
    EXPECT_TRUE(captionButtons);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    DestroyWindow(ownerHwnd);
}

TEST(Dialog, ArrowKeysMoveInsideARadioGroupAndTabReachesItsCheckedButton) {
    TestDialog dialog(
        {Item(WC_BUTTON, L"A", 11, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 50, 10),
         Item(WC_BUTTON, L"B", 12, BS_AUTORADIOBUTTON, 5, 15, 50, 10),
         Item(WC_BUTTON, L"C", 13, BS_AUTORADIOBUTTON, 5, 25, 50, 10),
         Item(WC_BUTTON, L"Go", 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 40, 50, 14)});
    std::vector<int> focusSeen;
    int step = 0;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) {
            CheckRadioButton(hwnd, 11, 13, 12);
            PostMessageW(hwnd, WM_APP, 0, 0);
            return false;
        }
        if (msg != WM_APP) return false;
        if (step == 0) SetFocus(GetDlgItem(hwnd, 14));
        // Recorded before the step posts its key, so an entry after the first shows where the
        // previous step led.
        focusSeen.push_back(GetDlgCtrlID(GetFocus()));
        switch (step++) {
        case 0: PostKey(GetFocus(), VK_TAB); break;   // into the group: its checked button
        case 1: PostKey(GetFocus(), VK_DOWN); break;  // on to C, which is chosen
        case 2: PostKey(GetFocus(), VK_DOWN); break;  // round to A
        case 3:                                       // arrows on a push button stay in its group
            SetFocus(GetDlgItem(hwnd, 14));
            PostKey(GetFocus(), VK_RIGHT);
            break;
        default: EndDialog(hwnd, IDOK); return true;
        }
        PostMessageW(hwnd, WM_APP, 0, 0);
        return true;
    };
    EXPECT_EQ(dialog.RunModal(), IDOK);
    // Tab goes from 14 to the checked 12, Down to 13, Down again wraps to 11, and Right on 14
    // stays there because its group has no other control.
    EXPECT_EQ(focusSeen, (std::vector<int>{14, 12, 13, 11, 14}));
    // Only the arrow keys click. Neither CheckRadioButton nor tabbing onto the already checked 12
    // adds a BN_CLICKED.
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{{13, BN_CLICKED}, {11, BN_CLICKED}}));
}

TEST(Dialog, CheckRadioButtonChecksOneAndMakesItTheGroupsTabStop) {
    TestDialog dialog(
        {Item(WC_BUTTON, L"A", 11, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 50, 10),
         Item(WC_BUTTON, L"B", 12, BS_AUTORADIOBUTTON, 5, 15, 50, 10),
         Item(WC_BUTTON, L"Go", 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 40, 50, 14)});
    HWND hwnd = dialog.CreateModeless();
    EXPECT_TRUE(CheckRadioButton(hwnd, 11, 12, 12));
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 12), BST_CHECKED);
    // Of the two radio buttons only 11 has WS_TABSTOP in the template, yet Tab from 14 must reach
    // 12: the tab stop moves with the check mark.
    EXPECT_EQ(GetNextDlgTabItem(hwnd, GetDlgItem(hwnd, 14), FALSE), GetDlgItem(hwnd, 12));
    // The group ends before the next WS_GROUP control, wherever the arrows go.
    EXPECT_EQ(GetNextDlgGroupItem(hwnd, GetDlgItem(hwnd, 12), FALSE), GetDlgItem(hwnd, 11));
    EXPECT_EQ(GetNextDlgGroupItem(hwnd, GetDlgItem(hwnd, 11), TRUE), GetDlgItem(hwnd, 12));
    EXPECT_EQ(GetNextDlgGroupItem(hwnd, GetDlgItem(hwnd, 14), FALSE), GetDlgItem(hwnd, 14));
    EXPECT_FALSE(CheckRadioButton(nullptr, 11, 12, 11));
    DestroyWindow(hwnd);
}

TEST(Dialog, EnterAndEscapeInAnOpenDropDownListLeaveTheDialogOpen) {
    TestDialog dialog({Item(WC_COMBOBOX, L"", 11, CBS_DROPDOWNLIST | WS_TABSTOP, 5, 5, 80, 12),
                       Item(WC_BUTTON, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14)});
    bool stayedOpen = false;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        HWND combo = GetDlgItem(hwnd, 11);
        if (msg == WM_INITDIALOG) {
            for (const wchar_t* text : {L"one", L"two"})
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            PostMessageW(hwnd, WM_APP, 0, 0);
            return false;
        }
        if (msg == WM_APP) {
            SetFocus(combo);
            SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
            PostKey(combo, VK_RETURN);
            PostKey(combo, VK_ESCAPE);
            // Queued behind both keys, so it is handled only if neither Enter nor Escape has ended
            // the dialog.
            PostMessageW(hwnd, WM_APP + 1, 0, 0);
            return true;
        }
        if (msg == WM_APP + 1) {
            // Closed, the list gives Escape back to the dialog.
            stayedOpen = true;
            // The list is closed explicitly, so the last Escape does not depend on what the two
            // earlier keys did to it.
            SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
            PostKey(combo, VK_ESCAPE);
            return true;
        }
        return false;
    };
    EXPECT_EQ(dialog.RunModal(), IDCANCEL);
    // IDCANCEL alone would prove little, since an Escape that closed the dialog too early gives
    // the same result; this flag tells the two apart.
    EXPECT_TRUE(stayedOpen);
}
