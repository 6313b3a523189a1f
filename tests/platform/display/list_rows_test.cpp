#include "platform/display/qt_view.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_list_view.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::InsertListColumn;
using test::SetRowState;

void InsertRow(HWND list, int at, const wchar_t* name, const wchar_t* size) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<wchar_t*>(name);
    const auto row = static_cast<int>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iItem = row;
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(size);
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// What the widget shows: each row's cells joined by "|".
std::vector<std::wstring> Shown(QTreeWidget* tree) {
    std::vector<std::wstring> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        rows.push_back(row->text(0).toStdWString() + L"|" + row->text(1).toStdWString());
    }
    return rows;
}

// Counts the selection requests the widget's rows make.
class CountingSelection final : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;
    void select(const QModelIndex& index, SelectionFlags command) override {
        ++requests;
        QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override {
        ++requests;
        QItemSelectionModel::select(selection, command);
    }
    int requests = 0;
};

}  // namespace

// A shown report list of two columns, "Name" and "Size", and the widget that shows its rows.
class ListViewRows : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = dialog.CreateModeless();
        ShowWindow(hwnd, SW_SHOW);
        list = GetDlgItem(hwnd, 100);
        InsertListColumn(list, 0, L"Name", 80);
        InsertListColumn(list, 1, L"Size", 60);
        tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
        ASSERT_TRUE(tree);
    }
    void TearDown() override { DestroyWindow(hwnd); }

    TestDialog dialog{{Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_TABSTOP, 5, 5, 180, 80)}};
    HWND hwnd = nullptr;
    HWND list = nullptr;
    QTreeWidget* tree = nullptr;
};

// Every request costs the selection model a pass over its ranges: rows brought up to date for new
// images must not ask again for the selection they have, or a long selected list takes the square
// of its length.
TEST_F(ListViewRows, NewImagesLeaveEachRowsSelectionAsItIsWithoutAskingAgain) {
    constexpr int kRows = 200;
    for (int i = 0; i < kRows; ++i) InsertRow(list, i, L"row", L"1");
    SetRowState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, 7, 0, LVIS_SELECTED);
    auto* counting = new CountingSelection(tree->model(), tree);
    tree->setSelectionModel(counting);
    for (int i = 0; i < kRows; ++i) tree->topLevelItem(i)->setSelected(i != 7);
    counting->requests = 0;

    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    EXPECT_EQ(counting->requests, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), kRows - 1);
    EXPECT_FALSE(tree->topLevelItem(7)->isSelected());
    EXPECT_TRUE(tree->topLevelItem(kRows - 1)->isSelected());
    // Nor when the images go.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    EXPECT_EQ(counting->requests, 0);
    ImageList_Destroy(images);
}

TEST_F(ListViewRows, SelectedRowsThatWaitedForRedrawingJoinTheWidgetsSelectionInOneRequest) {
    auto* counting = new CountingSelection(tree->model(), tree);
    tree->setSelectionModel(counting);
    constexpr int kRows = 200;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < kRows; ++i) InsertRow(list, i, L"row", L"1");
    // A restored selection: every row but one, chosen row by row, the focus on the last.
    for (int i = 0; i < kRows; ++i)
        if (i != 50) SetRowState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, kRows - 1, LVIS_FOCUSED, LVIS_FOCUSED);

    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_LE(counting->requests, 2);
    EXPECT_EQ(counting->selectedRows().size(), kRows - 1);
    EXPECT_FALSE(counting->isRowSelected(50));
    EXPECT_TRUE(counting->isRowSelected(51));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(kRows - 1));
}

TEST_F(ListViewRows, RowsAddedWhileRedrawingIsOffReachTheWidgetWhole) {
    InsertRow(list, 0, L"a", L"1");
    InsertRow(list, 1, L"b", L"2");
    SetRowState(list, 0, LVIS_SELECTED, LVIS_SELECTED);

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    InsertRow(list, 2, L"c", L"3");
    InsertRow(list, 3, L"d", L"4");
    InsertRow(list, 4, L"e", L"5");
    SetRowState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    InsertRow(list, 1, L"x", L"9");            // between rows the widget has
    SendMessageW(list, LVM_DELETEITEM, 5, 0);  // "e", not in the widget yet
    // The list answers for every row at once, whatever the widget holds.
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 4);

    // The user changing the selection among the rows shown leaves the others as they were.
    tree->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED));
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMSTATE, 4, LVIS_SELECTED));

    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(Shown(tree), (std::vector<std::wstring>{L"a|1", L"x|9", L"b|2", L"c|3", L"d|4"}));
    EXPECT_TRUE(tree->topLevelItem(4)->isSelected());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4));

    // A question about a row's place brings waiting rows into the widget.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    InsertRow(list, 5, L"f", L"6");
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&rect)));
    EXPECT_GT(rect.bottom, rect.top);
    EXPECT_EQ(Shown(tree).back(), L"f|6");
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(tree->topLevelItemCount(), 6);
}

// Rows deleted one by one while redrawing is off (the selected rows of a long list, last first)
// leave the widget in one step: each deletion on its own would cost the widget a pass over its rows
// and the ranges of its selection.
TEST_F(ListViewRows, RowsDeletedWhileRedrawingIsOffLeaveTheWidgetInOneStep) {
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i) InsertRow(list, i, std::to_wstring(i).c_str(), L"1");
    for (int i = 0; i < kRows; i += 2) SetRowState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(list, 7, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    int removals = 0;
    QObject::connect(tree->model(), &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&removals] { ++removals; });

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int i = kRows - 2; i >= 20; i -= 2) SendMessageW(list, LVM_DELETEITEM, i, 0);
    // A question about a row's place brings the widget up to date in the middle of a burst.
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&rect)));
    EXPECT_EQ(tree->topLevelItem(19)->text(0).toStdWString(), L"19");
    for (int i = 18; i >= 0; i -= 2) SendMessageW(list, LVM_DELETEITEM, i, 0);
    InsertRow(list, kRows / 2, L"new", L"2");
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);

    EXPECT_LE(removals, 2);
    std::vector<std::wstring> odd;
    for (int i = 1; i < kRows; i += 2) odd.push_back(std::to_wstring(i) + L"|1");
    odd.push_back(L"new|2");
    EXPECT_EQ(Shown(tree), odd);
    // Row 3 is "7": selected and focused as the list says.
    EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(tree->topLevelItem(3)->isSelected());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(3));
}
