/*
 * Checks a report list's groups, scrolling and columns by sending list view messages and comparing
 * the replies with what the Qt tree widget behind the list holds. In the plain view the rows are
 * the tree's top-level items; in the group view the headers are, with the rows as their children.
 * The tests therefore follow two numberings, the list's row indexes and the places in the tree,
 * and change either side to see that the other keeps up.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_list_view.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::InsertListColumn;

// Adds a row with text alone, so it starts without a group. A position past the end puts the row
// last.
void InsertRow(HWND list, int at, const wchar_t* text) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SetGroup(HWND list, int row, int group) {
    LVITEMW item;
    item.mask = LVIF_GROUPID;
    item.iItem = row;
    item.iGroupId = group;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Passes -1 as the position, which puts the group after those already there. The reply is the new
// group's index, or -1 when the group is refused.
LRESULT InsertGroup(HWND list, int id, const wchar_t* header) {
    LVGROUP group;
    group.mask = LVGF_HEADER | LVGF_GROUPID | LVGF_ALIGN;
    group.iGroupId = id;
    group.pszHeader = const_cast<wchar_t*>(header);
    group.uAlign = LVGA_HEADER_LEFT;
    return SendMessageW(list, LVM_INSERTGROUP, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(&group));
}

std::wstring GroupHeader(HWND list, int id) {
    wchar_t buffer[32] = {};
    LVGROUP group;
    group.mask = LVGF_HEADER;
    group.pszHeader = buffer;
    group.cchHeader = 32;
    // The list answers with the id it found, so a different reply means there is no such group and
    // the buffer holds no header.
    if (SendMessageW(list, LVM_GETGROUPINFO, static_cast<WPARAM>(id),
                     reinterpret_cast<LPARAM>(&group)) != id)
        return L"(none)";
    return buffer;
}

// The widget's picture: each header with the first-column texts of the rows under it.
std::vector<std::wstring> Shown(QTreeWidget* tree) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        std::wstring line = top->text(0).toStdWString() + L":";
        // Children follow in tree order, so header A over rows r0 and r2 gives "A: r0 r2", and a
        // header without rows gives just "A:".
        for (int c = 0; c < top->childCount(); ++c)
            line += L" " + top->child(c)->text(0).toStdWString();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(ListViewGroups, RowsShowUnderTheirGroupsAndKeepTheirIndexes) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)});
    std::vector<int> changedRows;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED)
            changedRows.push_back(reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND list = GetDlgItem(hwnd, 100);
    InsertListColumn(list, 0, L"Name", 80);
    // Position 99 is past the end each time, so the rows are appended in order and get the indexes
    // 0 to 3.
    for (const wchar_t* text : {L"r0", L"r1", L"r2", L"r3"}) InsertRow(list, 99, text);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);

    EXPECT_EQ(InsertGroup(list, 0, L"A"), 0);
    EXPECT_EQ(InsertGroup(list, 1, L"B"), 1);
    EXPECT_EQ(InsertGroup(list, 1, L"again"), -1);  // a taken id
    SetGroup(list, 0, 0);
    SetGroup(list, 1, 1);
    SetGroup(list, 2, 0);
    LVITEMW read;
    read.mask = LVIF_GROUPID;
    read.iItem = 1;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.iGroupId, 1);
    EXPECT_EQ(GroupHeader(list, 1), L"B");
    EXPECT_EQ(SendMessageW(list, LVM_GETGROUPCOUNT, 0, 0), 2);

    // Off, the groups change nothing that is shown.
    EXPECT_FALSE(SendMessageW(list, LVM_ISGROUPVIEWENABLED, 0, 0));
    EXPECT_EQ(tree->topLevelItemCount(), 4);
    // The reply tells whether the view changed: 1 when this call turns groups on, 0 when they were
    // on already.
    EXPECT_EQ(SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0), 0);
    EXPECT_TRUE(SendMessageW(list, LVM_ISGROUPVIEWENABLED, 0, 0));
    // Row 3 has no group and is not shown.
    EXPECT_EQ(Shown(tree), (std::vector<std::wstring>{L"A: r0 r2", L"B: r1"}));

    // The user's choice of a row under a header reports that row's own index.
    changedRows.clear();
    // Child 1 of header A is r2, the second row there but row 2 of the list, so a place in the
    // tree mistaken for an index would show up as 1.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1), 0, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    ASSERT_FALSE(changedRows.empty());
    EXPECT_EQ(changedRows.back(), 2);
    // And the program's selection shows on the row's widget item.
    LVITEMW state;
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    // The row goes in the message's own parameter, not in iItem. Row 1 is r1, the first child of
    // the second header, B.
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_TRUE(tree->topLevelItem(1)->child(0)->isSelected());

    // With redrawing off, changes are gathered and the widget is rebuilt once it is back on.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Inserting at 0 moves the other rows down by one: r0 becomes 1, r1 becomes 2, r2 becomes 3
    // and r3 becomes 4. The next call's row 0 is therefore "new", which joins group B ahead of r1.
    InsertRow(list, 0, L"new");
    SetGroup(list, 0, 1);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(Shown(tree), (std::vector<std::wstring>{L"A: r0 r2", L"B: new r1"}));
    EXPECT_TRUE(tree->topLevelItem(1)->child(1)->isSelected());  // r1, now row 2

    EXPECT_EQ(SendMessageW(list, LVM_REMOVEGROUP, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LVM_REMOVEGROUP, 0, 0), -1);
    EXPECT_EQ(Shown(tree), (std::vector<std::wstring>{L"B: new r1"}));
    SendMessageW(list, LVM_REMOVEALLGROUPS, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETGROUPCOUNT, 0, 0), 0);
    // The group view is still on, so without groups no row has a header to show under, though the
    // list keeps all five.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // Back to the plain view: every row again, in row order.
    SendMessageW(list, LVM_ENABLEGROUPVIEW, FALSE, 0);
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdWString(), L"new");
    // Row 2 is r1, whose selection outlasted both the removal of its group and the change of view.
    EXPECT_TRUE(tree->topLevelItem(2)->isSelected());
    DestroyWindow(hwnd);
}

TEST(ListViewGroups, ScrollingByRowsInThePlainViewAndByPixelsInTheGroupView) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND list = GetDlgItem(hwnd, 100);
    InsertListColumn(list, 0, L"Name", 80);
    for (int i = 0; i < 60; ++i) InsertRow(list, i, std::to_wstring(i).c_str());
    RECT row{};
    // The zeroed rectangle asks for the whole row, as LVIR_BOUNDS is 0; the reply gives the row
    // height that the scroll distances below are built from.
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    const int height = row.bottom - row.top;
    ASSERT_GT(height, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    // Part of a row scrolls nothing more than the whole rows in it.
    SendMessageW(list, LVM_SCROLL, 0, 5 * height + height / 2);
    // The distance was given in pixels but the position counts rows: five and a half heights move
    // it by 5, and two heights back leave 3.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 5);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 5);
    SendMessageW(list, LVM_SCROLL, 0, -2 * height);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 3);
    // Far more than the 3 rows left above, so the position stops at 0 and does not turn negative.
    SendMessageW(list, LVM_SCROLL, 0, -100 * height);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);

    InsertGroup(list, 7, L"all");
    // Each row needs a group here, since rows without one are not shown and would leave nothing to
    // scroll.
    for (int i = 0; i < 60; ++i) SetGroup(list, i, 7);
    SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0);
    SendMessageW(list, LVM_SCROLL, 0, 37);
    // In the group view the same message moves by the exact pixels, with no rounding to whole
    // rows.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 37);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);  // not a list
    DestroyWindow(hwnd);
}

TEST(ListViewColumns, TheUsersColumnWidthsAreTheListsAndColumnsChangeInPlace) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)});
    HWND hwnd = dialog.CreateModeless();
    HWND list = GetDlgItem(hwnd, 100);
    InsertListColumn(list, 0, L"Name", 80);
    InsertListColumn(list, 1, L"Name", 80);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    tree->header()->resizeSection(0, 133);  // as the user's drag does
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 133);

    LVCOLUMNW change;
    // The mask names the fields that count; cx is left out, so the column must keep its width of
    // 80.
    change.mask = LVCF_TEXT | LVCF_FMT;
    change.pszText = const_cast<wchar_t*>(L"Size");
    change.fmt = LVCFMT_RIGHT;
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&change)));
    wchar_t title[16] = {};
    LVCOLUMNW read;
    read.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    read.pszText = title;
    read.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&read)));
    EXPECT_STREQ(title, L"Size");
    EXPECT_EQ(read.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(read.cx, 80);  // the width was not in the mask
    EXPECT_EQ(tree->headerItem()->text(1).toStdWString(), L"Size");
    // The list has only columns 0 and 1, so a change to column 5 is refused.
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNW, 5, reinterpret_cast<LPARAM>(&change)));
    DestroyWindow(hwnd);
}
