/*
 * Runs CListColumnAutoSize on a report list in a modeless dialog and reads the widths back through
 * list view messages. Columns 0, 1 and 3 are visible, column 1 stretches, and column 2 is hidden
 * by its width of 0, so the visible widths are summed without it. The single test is one sequence:
 * each step starts from the rows, control size and fitting state that the steps before it left.
 */
#include "ui/track_list/c_list_column_auto_size.h"

#include "platform/display/win_list_view.h"
#include "platform/display/win_window_display.h"
#include "platform/window_geometry.h"
#include "tests/platform/display/test_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void AddColumn(HWND list, const wchar_t* title, int width) {
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = width;
    // The header's item count is the index just past the last column, so each call appends: the
    // first title becomes column 0, the fourth column 3.
    auto at = static_cast<WPARAM>(SendMessageW(
        reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
    SendMessageW(list, LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&column));
}

// Appends a row; texts needs at least one entry, since the first is read unconditionally.
void AddRow(HWND list, const std::vector<std::wstring>& texts) {
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(texts[0].c_str());
    int row = static_cast<int>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The insert filled column 0 only. The other texts go in one by one, the row in wParam and the
    // column in iSubItem.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        LVITEMW sub;
        sub.iSubItem = static_cast<int>(i);
        sub.pszText = const_cast<wchar_t*>(texts[i].c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&sub));
    }
}

int Width(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

int ClientWidth(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    return client.right - client.left;
}

TEST(ListColumnAutoSizeTest, ColumnsFitTheirTextsAndTheStretchColumnTakesTheRestAsTheListChanges) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT, 5, 5, 180, 80)}, 300, 120);
    HWND window = dialog.CreateModeless();
    HWND list = GetDlgItem(window, 100);
    AddColumn(list, L"#", 100);
    AddColumn(list, L"Name", 100);
    AddColumn(list, L"Hidden", 0);
    AddColumn(list, L"Length", 100);
    AddRow(list, {L"1", L"a name", L"x", L"00:10"});

    CListColumnAutoSize fitter;
    // Chosen before attaching, so that the checks right after Attach already see the stretched
    // layout.
    fitter.SetStretchColumn(1);
    ASSERT_TRUE(fitter.Attach(list));
    EXPECT_FALSE(fitter.Attach(list));
    const int number = Width(list, 0);
    EXPECT_GT(number, 0);
    EXPECT_LT(number, 100);        // fitted to "#" and "1", not left at its width
    EXPECT_EQ(Width(list, 2), 0);  // a hidden column stays hidden
    EXPECT_EQ(Width(list, 0) + Width(list, 1) + Width(list, 3), ClientWidth(list));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_TRUE(GetWindowLongPtrW(header, GWL_STYLE) & HDS_NOSIZING);

    // A longer text widens its column; the stretch column gives way.
    AddRow(list, {L"1234567890123", L"b", L"y", L"00:20"});
    EXPECT_GT(Width(list, 0), number);
    EXPECT_EQ(Width(list, 0) + Width(list, 1) + Width(list, 3), ClientWidth(list));
    // Resizing the control keeps the columns as wide as its client area.
    MoveWindow(list, 5, 5, 400, 100, TRUE);
    EXPECT_EQ(Width(list, 0) + Width(list, 1) + Width(list, 3), ClientWidth(list));
    // With the other columns wider than the control, the stretch column shrinks to nothing.
    MoveWindow(list, 5, 5, 20, 100, TRUE);
    EXPECT_EQ(Width(list, 1), 0);

    // Off during bulk changes: nothing is fitted until asked.
    MoveWindow(list, 5, 5, 300, 100, TRUE);
    // The control is widened again while fitting is still on, so the width kept in before is a
    // fitted one.
    fitter.SetAutoFit(false);
    const int before = Width(list, 0);
    // These 26 digits are twice the 13 of the widest text so far; a fit would have to widen column
    // 0.
    AddRow(list, {L"12345678901234567890123456", L"c", L"z", L"00:30"});
    EXPECT_EQ(Width(list, 0), before);
    fitter.SetAutoFit(true);
    fitter.Refit();
    EXPECT_GT(Width(list, 0), before);

    EXPECT_EQ(fitter.Detach(), list);
    EXPECT_FALSE(GetWindowLongPtrW(header, GWL_STYLE) & HDS_NOSIZING);
    EXPECT_EQ(fitter.Detach(), nullptr);
    DestroyWindow(window);
}

}  // namespace
