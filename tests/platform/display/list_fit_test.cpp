#include "platform/display/qt_view.h"
#include "platform/display/win_list_view.h"
#include "platform/window_geometry.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

WNDPROC g_listProc = nullptr;
int g_sizes = 0;

// A list whose one column fills its client width, fitted again on every WM_SIZE, as the column
// auto-sizer of the program's lists does.
LRESULT FittedListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(g_listProc, hwnd, msg, wParam, lParam);
    if (msg == WM_SIZE) {
        ++g_sizes;
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(LOWORD(lParam), client.right);
        SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(client.right, 0));
    }
    return result;
}

}  // namespace

// The client area of a list is what its frame and its shown scroll bars leave: a column fitted to
// it never calls for a horizontal scroll bar, also once enough rows bring the vertical one.
TEST(ListFit, AListFittedToItsClientWidthShowsNoHorizontalScrollBar) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT | WS_BORDER, 5, 5, 180, 80)});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND list = GetDlgItem(hwnd, 100);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_TRUE(tree);
    g_sizes = 0;
    g_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FittedListProc)));
    test::InsertListColumn(list, 0, L"Name", 10);
    RECT client{};
    GetClientRect(list, &client);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(client.right, 0));
    QApplication::processEvents();
    EXPECT_EQ(client.right, tree->viewport()->width());
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());

    const int sizesBefore = g_sizes;
    for (int i = 0; i < 40; ++i) {
        const std::wstring text = L"row " + std::to_wstring(i);
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    PumpUntil([&] { return tree->verticalScrollBar()->isVisible() && g_sizes > sizesBefore; });
    ASSERT_TRUE(tree->verticalScrollBar()->isVisible());
    EXPECT_GT(g_sizes, sizesBefore);  // the scroll bar took from the client area: WM_SIZE told it
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, tree->viewport()->width());
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), tree->viewport()->width());
    QApplication::processEvents();
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
    DestroyWindow(hwnd);
}
