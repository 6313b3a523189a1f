/*
 * Each test builds a dialog from control templates and works its controls through window messages,
 * as a program would. Where user input matters, the test reaches the Qt widget behind the window
 * with WidgetOf and sends events or changes the selection there. Notifications land in the
 * dialog's commands list or are picked out by a react hook, and the tests clear these records
 * between steps to separate silent program changes from user actions. Some steps pump messages
 * first, as the notification need not have arrived when the event returns.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_trackbar.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::InsertListColumn;
using test::SetRowState;

// Equality over all three members lets a test compare a whole list of changes, which checks their
// order and that nothing extra was sent.
struct ItemChange {
    int item;
    UINT oldState;
    UINT newState;
    bool operator==(const ItemChange&) const = default;
};

// The data value belongs to the row and moves with it, unlike the index. The const_cast is needed
// because LVITEMW also serves for reading text back; inserting just reads it.
void InsertRow(HWND list, int at, const wchar_t* text, LPARAM data) {
    LVITEMW item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<wchar_t*>(text);
    item.lParam = data;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Walks one three-row list through lookups, program selection, user selection and deletion; later
// steps build on the selection left by earlier ones.
TEST(ListView, ItemDataTextsFindAndSelectionNotifications) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)});
    std::vector<ItemChange> changes;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        // The code in the leading NMHDR has to be checked first, as it decides which larger
        // structure lParam points to.
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            changes.push_back({nm->iItem, nm->uOldState, nm->uNewState});
        }
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND list = GetDlgItem(hwnd, 100);
    InsertListColumn(list, 0, L"Name", 80);
    InsertListColumn(list, 1, L"Name", 80);
    // b goes in at 0, a then pushes it to 1, and c lands at 2, so the order is a, b, c with data
    // 10, 20, 30.
    InsertRow(list, 0, L"b", 20);
    InsertRow(list, 0, L"a", 10);
    InsertRow(list, 5, L"c", 30);  // past the end appends
    LVITEMW sub;
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(L"two");
    // The row is given in wParam and the column in iSubItem, so this sets the second column of row
    // b.
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub));

    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    LVFINDINFOW find;
    // The search begins after the index in wParam, so -1 covers the list from row 0. Data 30 sits
    // on row 2.
    find.flags = LVFI_PARAM;
    find.lParam = 30;
    EXPECT_EQ(
        SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)),
        2);
    find.flags = LVFI_STRING;
    // The stored text is a lowercase b, so a match at index 1 shows that the search ignores case.
    find.psz = L"B";
    EXPECT_EQ(
        SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)),
        1);
    wchar_t buffer[16];
    LVITEMW get;
    // One request mixes both levels: the text comes from column 1, while lParam is kept per row
    // and is still 20.
    get.mask = LVIF_TEXT | LVIF_PARAM;
    get.iItem = 1;
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_STREQ(buffer, L"two");
    EXPECT_EQ(get.lParam, 20);

    SetRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Row 0 has its selection and focus by now; its own notifications are dropped so that the next
    // comparison holds just the move.
    changes.clear();
    // Moving the focus to row 2: row 0 loses the focus before row 2 gains it.
    SetRowState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Row 0 keeps LVIS_SELECTED, since setting a state on one row does not deselect the others.
    // That is why two rows count as selected below.
    EXPECT_EQ(changes, (std::vector<ItemChange>{{0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED},
                                                {2, 0, LVIS_SELECTED | LVIS_FOCUSED}}));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    // Setting the same state again raises nothing.
    changes.clear();
    SetRowState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(changes.empty());

    // The user's selection in the widget comes back as the same notifications: deselections first.
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    // ClearAndSelect acts like a plain click: rows 0 and 2 lose their selection and row 1 gains
    // selection and focus.
    tree->setCurrentItem(tree->topLevelItem(1), 0, QItemSelectionModel::ClearAndSelect);
    // Three is a lower bound, because losing selection and losing focus may be reported
    // separately. Just the first and the last change are pinned down.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0].item, 0);
    EXPECT_EQ(changes[0].newState & LVIS_SELECTED, 0u);
    EXPECT_EQ(changes.back().item, 1);
    EXPECT_EQ(changes.back().newState, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

    // The header answers for the columns (the settings store counts them there).
    auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    // Asking twice must give the same header window, not a new one for each request.
    EXPECT_EQ(SendMessageW(list, LVM_GETHEADER, 0, 0), reinterpret_cast<LRESULT>(header));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);

    // Selecting every row at once notifies each row that changes and leaves the widget in step.
    changes.clear();
    // Index -1 addresses all rows. Rows 0 and 2 change, and row 1 already has the state.
    SetRowState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(changes.size(), 2u);  // row 1 was selected already
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(tree->selectedItems().size(), 3);
    // Selecting everything must not move the focus, which stays on row 1 from the user's step.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    // The mask names the bits to change and the state gives their new values, so 0 under
    // LVIS_SELECTED clears the selection.
    SetRowState(list, -1, 0, LVIS_SELECTED);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    SetRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);

    // With row 1 selected, removing row 0 shifts the selected row down to index 0.
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    // Two rows are left, so 1 is the last valid index and 9 is refused.
    EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 1, FALSE));
    EXPECT_FALSE(SendMessageW(list, LVM_ENSUREVISIBLE, 9, FALSE));
    DestroyWindow(hwnd);
}

// The same mouse events are sent before and after the one-click style is set, so the style alone
// explains the different outcome.
TEST(ListView, ClicksActivateRowsAsTheExtendedStyleSays) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_NOSCROLL,
                            5, 5, 180, 80)});
    std::vector<int> activated;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMACTIVATE)
            activated.push_back(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem);
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND list = GetDlgItem(hwnd, 100);
    LVCOLUMNW column;
    // Only the width is marked valid, so the column has no title; the header is hidden here
    // anyway.
    column.mask = LVCF_WIDTH;
    column.cx = 80;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    InsertRow(list, 0, L"a", 10);
    InsertRow(list, 1, L"b", 20);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_EQ(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The dialog is shown so that the tree is laid out and visualItemRect gives a usable place to
    // click.
    ShowWindow(hwnd, SW_SHOW);
    const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();
    auto click = [&](QEvent::Type type) {
        // Qt's buttons argument is the state after the event: a release no longer includes the
        // left button, while a press and a double click do.
        QMouseEvent event(type, second, tree->viewport()->mapToGlobal(second), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    };

    // By default only a double click activates.
    click(QEvent::MouseButtonPress);
    click(QEvent::MouseButtonRelease);
    EXPECT_TRUE(activated.empty());
    // A double click reaches a widget as press, release, double click, release; the first two were
    // sent above.
    click(QEvent::MouseButtonDblClick);
    click(QEvent::MouseButtonRelease);
    EXPECT_EQ(activated, std::vector<int>{1});

    activated.clear();
    // wParam is the mask of style bits to change and lParam their new values.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_ONECLICKACTIVATE,
                 LVS_EX_ONECLICKACTIVATE);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              static_cast<LRESULT>(LVS_EX_ONECLICKACTIVATE));
    click(QEvent::MouseButtonPress);
    click(QEvent::MouseButtonRelease);
    // The list was cleared before, so one entry means that press and release together activate
    // once.
    EXPECT_EQ(activated, std::vector<int>{1});
    DestroyWindow(hwnd);
}

// The filter applies to keys typed into the field, not to text the program sets.
TEST(ComboBox, ADigitsOnlyEditFieldRefusesOtherKeys) {
    TestDialog dialog({Item(WC_COMBOBOX, L"", 201, CBS_DROPDOWN | WS_TABSTOP, 5, 5, 100, 60)});
    HWND hwnd = dialog.CreateModeless();
    dialog.commands.clear();  // the focus it was given
    HWND editable = GetDlgItem(hwnd, 201);
    // The message answers with the previous setting: FALSE here, and TRUE when the filter is
    // switched off at the end.
    EXPECT_FALSE(SendMessageW(editable, CB_SETDIGITSONLY, TRUE, 0));
    QWidget* editWidget = qtview::WidgetOf(editable);
    ASSERT_TRUE(editWidget);
    // An editable combo box may hand its focus to an inner line edit, and keys must go where the
    // focus would be.
    QWidget* line = editWidget->focusProxy() ? editWidget->focusProxy() : editWidget;
    // The refused letter is typed first; had it been taken, the text would not be exactly 5.
    for (auto [key, text] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_5, "5"}}) {
        QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(line, &typed);
    }
    PumpUntil([&] { return !dialog.commands.empty(); });
    wchar_t text[8];
    GetWindowTextW(editable, text, 8);
    EXPECT_STREQ(text, L"5");
    // The program's own text is not filtered, and the setting can be taken back.
    SetWindowTextW(editable, L"Auto");
    GetWindowTextW(editable, text, 8);
    EXPECT_STREQ(text, L"Auto");
    EXPECT_TRUE(SendMessageW(editable, CB_SETDIGITSONLY, FALSE, 0));
    DestroyWindow(hwnd);
}

// Follows a font from its description to the Qt label, after checking what GetObjectW reports for
// fonts.
TEST(Static, ShowsTheFontItIsGiven) {
    LOGFONTW display;
    // On success the call returns the number of bytes it filled in.
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof display, &display),
              static_cast<int>(sizeof display));
    // A negative lfHeight gives the character height in pixels, and the sign matters for the
    // pixelSize comparison below.
    EXPECT_LT(display.lfHeight, 0);
    EXPECT_EQ(display.lfWeight, FW_NORMAL);
    // Stock objects belong to the system, so deleting one is refused.
    EXPECT_FALSE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));

    LOGFONTW big = display;
    big.lfHeight = display.lfHeight * 2;
    big.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&big);
    ASSERT_NE(font, nullptr);
    LOGFONTW back;
    ASSERT_TRUE(GetObjectW(font, sizeof back, &back));
    EXPECT_EQ(back.lfHeight, big.lfHeight);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    // Four bytes cannot hold a LOGFONTW, so nothing is reported.
    EXPECT_EQ(GetObjectW(font, 4, &back), 0);
    // A brush has no font description to give, so the request yields 0 although the buffer is
    // large enough.
    EXPECT_EQ(GetObjectW(GetSysColorBrush(15), sizeof back, &back), 0);

    TestDialog dialog({Item(WC_STATIC, L"Caption", 100, 0, 5, 5, 80, 12)});
    HWND hwnd = dialog.CreateModeless();
    HWND label = GetDlgItem(hwnd, 100);
    // 0 means that no font has been set on the control.
    EXPECT_EQ(SendMessageW(label, WM_GETFONT, 0, 0), 0);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageW(label, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    auto* widget = qobject_cast<QLabel*>(qtview::WidgetOf(label));
    ASSERT_NE(widget, nullptr);
    // If the default height were -12, the doubled one would be -24 and the label's font 24 pixels.
    EXPECT_EQ(widget->font().pixelSize(), -big.lfHeight);
    EXPECT_TRUE(widget->font().bold());
    DestroyWindow(hwnd);
    // WM_SETFONT does not pass ownership, so the test deletes the font, and does so after the
    // window that used it is gone.
    EXPECT_TRUE(DeleteObject(font));
}

// Messages that change the list or its selection must leave commands empty; the same changes made
// with keys must be reported.
TEST(ComboBox, ProgramChangesAreSilentUserChoicesNotify) {
    TestDialog dialog({Item(WC_COMBOBOX, L"", 200, CBS_DROPDOWNLIST | WS_TABSTOP, 5, 5, 100, 60),
                       Item(WC_COMBOBOX, L"", 201, CBS_DROPDOWN | WS_TABSTOP, 5, 25, 100, 60)});
    HWND hwnd = dialog.CreateModeless();
    // The dialog gives its first list the focus, which the list tells, as it tells the focus's
    // going.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{200, CBN_SETFOCUS}}));
    SetFocus(GetDlgItem(hwnd, 201));
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{
                  {200, CBN_SETFOCUS}, {200, CBN_KILLFOCUS}, {201, CBN_SETFOCUS}}));
    // Focus returns to the first list for the arrow key later, and the notifications this causes
    // are thrown away.
    SetFocus(GetDlgItem(hwnd, 200));
    dialog.commands.clear();
    HWND combo = GetDlgItem(hwnd, 200);
    for (const wchar_t* text : {L"one", L"two", L"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, 1, 222);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 0, 0), 0);
    // An index past the end returns CB_ERR and also removes the selection, as the next line
    // checks. Entry 0 is then selected again to give the arrow key a starting point.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // The search from -1 covers the whole list, and TWO matching the entry two shows that case is
    // ignored.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"TWO")),
              1);
    EXPECT_TRUE(dialog.commands.empty());

    // The user steps to the next entry with the arrow key.
    QWidget* widget = qtview::WidgetOf(combo);
    ASSERT_TRUE(widget);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Key down moves from entry 0 to entry 1, the one that was given the data value 222.
    QApplication::sendEvent(widget, &down);
    PumpUntil([&] { return !dialog.commands.empty(); });
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 222);
    // The order is part of the check: the choice is confirmed before the changed selection is
    // announced.
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{{200, CBN_SELENDOK}, {200, CBN_SELCHANGE}}));

    // Typing into the editable one.
    dialog.commands.clear();
    HWND editable = GetDlgItem(hwnd, 201);
    QWidget* editWidget = qtview::WidgetOf(editable);
    ASSERT_TRUE(editWidget);
    QWidget* line = editWidget->focusProxy() ? editWidget->focusProxy() : editWidget;
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(line, &typed);
    PumpUntil([&] { return !dialog.commands.empty(); });
    // Typing is reported as an edit change, with no selection message, since no list entry was
    // chosen.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{201, CBN_EDITCHANGE}}));
    wchar_t text[8];
    GetWindowTextW(editable, text, 8);
    EXPECT_STREQ(text, L"q");
    // Emptying the list empties the edit field too.
    SendMessageW(editable, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(GetWindowTextLengthW(editable), 0);
    DestroyWindow(hwnd);
}

// A and B form one radio group, and WS_GROUP on C begins another, so choosing B must clear A and
// leave C alone.
TEST(Button, AutoRadioGroupAndCheckBoxFollowClicks) {
    TestDialog dialog(
        {Item(WC_BUTTON, L"A", 1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 50, 10),
         Item(WC_BUTTON, L"B", 2, BS_AUTORADIOBUTTON, 5, 15, 50, 10),
         Item(WC_BUTTON, L"C", 3, BS_AUTORADIOBUTTON | WS_GROUP, 5, 25, 50, 10),
         Item(WC_BUTTON, L"Check", 4, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 35, 50, 10)});
    // Ids 1 and 2 equal IDOK and IDCANCEL, so without this the click on B could end the dialog.
    dialog.endOnOkCancel = false;
    HWND hwnd = dialog.CreateModeless();
    // Checking through the program sends no click, which is why ids 1 and 3 are missing from the
    // commands at the end.
    CheckDlgButton(hwnd, 1, BST_CHECKED);
    CheckDlgButton(hwnd, 3, BST_CHECKED);
    SendDlgItemMessageW(hwnd, 2, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 3), BST_CHECKED);  // another group
    SendDlgItemMessageW(hwnd, 4, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 4), BST_CHECKED);
    // A disabled check box ignores the click: it stays checked, and its BN_CLICKED appears just
    // once in the list.
    EnableWindow(GetDlgItem(hwnd, 4), FALSE);
    SendDlgItemMessageW(hwnd, 4, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 4), BST_CHECKED);
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{{2, BN_CLICKED}, {4, BN_CLICKED}}));
    DestroyWindow(hwnd);
}

// Values outside the range are moved to the nearest end: 80 in 0 to 50 becomes 50, and 5 in 10 to
// 20 becomes 10.
TEST(Progress, PositionStaysInsideTheRange) {
    TestDialog dialog({Item(PROGRESS_CLASS, L"", 5, 0, 5, 5, 100, 10),
                       Item(TRACKBAR_CLASS, L"", 6, 0, 5, 20, 100, 10)});
    HWND hwnd = dialog.CreateModeless();
    HWND bar = GetDlgItem(hwnd, 5);
    SendMessageW(bar, PBM_SETRANGE32, 0, 50);
    SendMessageW(bar, PBM_SETPOS, 80, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 50);
    HWND track = GetDlgItem(hwnd, 6);
    // The range is packed into one value, the minimum in the low word and the maximum in the high
    // word.
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(10, 20));
    SendMessageW(track, TBM_SETPOS, TRUE, 5);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 10);
    DestroyWindow(hwnd);
}

// Inserting a at index 0 ahead of b and c puts c at index 2, the entry used for the data, text and
// selection checks.
TEST(ListBox, EntriesDataAndTheUsersSelection) {
    TestDialog dialog({Item(WC_LISTBOX, L"", 7, LBS_NOTIFY | WS_TABSTOP, 5, 5, 100, 60)});
    HWND hwnd = dialog.CreateModeless();
    HWND box = GetDlgItem(hwnd, 7);
    for (const wchar_t* text : {L"b", L"c"})
        SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageW(box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"a")), 0);
    SendMessageW(box, LB_SETITEMDATA, 2, 33);
    EXPECT_EQ(SendMessageW(box, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(box, LB_SETCURSEL, 1, 0), 1);
    // Three entries give the indexes 0 to 2, so 5 is answered with LB_ERR.
    EXPECT_EQ(SendMessageW(box, LB_SETCURSEL, 5, 0), LB_ERR);
    wchar_t text[4];
    // The result is the text length without the terminator, 1 for c.
    EXPECT_EQ(SendMessageW(box, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_STREQ(text, L"c");
    EXPECT_EQ(SendMessageW(box, LB_GETITEMDATA, 2, 0), 33);
    EXPECT_TRUE(dialog.commands.empty());
    auto* list = qobject_cast<QListWidget*>(qtview::WidgetOf(box));
    ASSERT_TRUE(list);
    // Changing the row on the widget stands for the user's choice, so unlike LB_SETCURSEL it is
    // reported.
    list->setCurrentRow(2);
    EXPECT_EQ(SendMessageW(box, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{7, LBN_SELCHANGE}}));
    DestroyWindow(hwnd);
}

// One single-line field is edited step by step, so the expected text after each replacement is the
// input to the next.
TEST(Edit, CueBannerAndReplacingTheSelectionOfASingleLineEdit) {
    TestDialog dialog(
        {Item(WC_EDIT, L"", 8, ES_AUTOHSCROLL | ES_NOHIDESEL | WS_TABSTOP, 5, 5, 100, 12),
         Item(WC_EDIT, L"", 9, ES_MULTILINE, 5, 20, 100, 30)});
    HWND hwnd = dialog.CreateModeless();
    HWND edit = GetDlgItem(hwnd, 8);
    auto* line = qobject_cast<QLineEdit*>(qtview::WidgetOf(edit));
    ASSERT_TRUE(line);
    EXPECT_TRUE(SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Type here")));
    EXPECT_EQ(line->placeholderText(), QStringLiteral("Type here"));
    wchar_t cue[5] = {};
    // The count of 5 includes the terminator, so four characters of the banner come back.
    EXPECT_TRUE(SendMessageW(edit, EM_GETCUEBANNER, 5, reinterpret_cast<LPARAM>(cue)));
    EXPECT_STREQ(cue, L"Type");
    // Cue banners are for single-line edits; the multiline field refuses one.
    EXPECT_FALSE(
        SendMessageW(GetDlgItem(hwnd, 9), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"x")));

    SetWindowTextW(edit, L"abcdef");
    // Positions 1 to 3 cover bc, so replacing them with XY turns abcdef into aXYdef and leaves the
    // caret at 1 + 2 = 3.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    dialog.commands.clear();
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"XY"));
    wchar_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, L"aXYdef");
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 3u);
    // Removing the old text and inserting the new counts as one change.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{8, EN_CHANGE}}));
    // With nothing selected the text goes in at the caret.
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"-"));
    GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, L"aXY-def");

    // The user's selection counts, and with ES_NOHIDESEL it outlives the focus going elsewhere.
    line->setSelection(4, 3);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(line, &out);
    // setSelection takes a start and a length, unlike EM_SETSEL: 4 and 3 in aXY-def select def.
    EXPECT_EQ(line->selectedText(), QStringLiteral("def"));
    // The replacement has to work on the selection that survived the focus loss; at a bare caret,
    // def would remain in the text.
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"<Title>"));
    GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, L"aXY-<Title>");
    DestroyWindow(hwnd);
}
