/*
 * Checks the custom draw exchange of a report list: the list announces painting stages to its
 * dialog, and the answers decide which stages follow. The dialog's handler records the stages and
 * the announced rows, and draws a red line after one row is painted. Grabbing the widget's
 * viewport runs this exchange, and the test then compares the records and one pixel of the image.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_list_view.h"
#include "tests/platform/display/list_view_rows.h"
#include "tests/platform/display/test_dialog.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using test::InsertListColumn;

TEST(ListViewCustomDraw, RowsAreAnnouncedAndDrawnOnAfterPainting) {
    TestDialog dialog({Item(WC_LISTVIEW, L"", 100, LVS_REPORT, 5, 5, 180, 80)});
    std::vector<DWORD> stages;
    std::set<std::pair<DWORD_PTR, LPARAM>> announced;
    RECT line{};
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        stages.push_back(cd->nmcd.dwDrawStage);
        LRESULT answer = CDRF_DODEFAULT;
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: answer = CDRF_NOTIFYITEMDRAW; break;
        case CDDS_ITEMPREPAINT:
            announced.insert({cd->nmcd.dwItemSpec, cd->nmcd.lItemlParam});
            // Only row 1 asks for a stage after its painting, which is why exactly one
            // CDDS_ITEMPOSTPAINT is expected below.
            answer = cd->nmcd.dwItemSpec == 1 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
            break;
        case CDDS_ITEMPOSTPAINT: {
            // A line at the left edge of the row's second column, as grid lines are drawn.
            RECT r{};
            // The rectangle carries the question in: top is the column index, left the part
            // wanted. The call then overwrites it with the answer.
            r.top = 1;
            r.left = LVIR_BOUNDS;
            SendMessageW(cd->nmcd.hdr.hwndFrom, LVM_GETSUBITEMRECT, cd->nmcd.dwItemSpec,
                         reinterpret_cast<LPARAM>(&r));
            line = r;
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
            HGDIOBJ old = SelectObject(cd->nmcd.hdc, pen);
            MoveToEx(cd->nmcd.hdc, r.left, r.top, nullptr);
            LineTo(cd->nmcd.hdc, r.left, r.bottom);
            SelectObject(cd->nmcd.hdc, old);
            DeleteObject(pen);
            break;
        }
        default: break;
        }
        // Returning true only says the message was handled; the list's answer travels in
        // DWLP_MSGRESULT. Without it the CDRF_NOTIFYITEMDRAW reply would be lost and no row would
        // be announced.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND list = GetDlgItem(hwnd, 100);
    InsertListColumn(list, 0, L"Name", 60);
    InsertListColumn(list, 1, L"Name", 60);
    for (int i = 0; i < 3; ++i) {
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<wchar_t*>(L"row");
        item.lParam = 10 * (i + 1);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT bad{};
    // Column 5 does not exist among two, and in the second call row 7 does not exist among three.
    bad.top = 5;
    EXPECT_FALSE(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessageW(list, LVM_GETSUBITEMRECT, 7, reinterpret_cast<LPARAM>(&line)));

    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    ASSERT_NE(tree, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    QImage shot = tree->viewport()->grab().toImage();
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), CDDS_PREPAINT);
    EXPECT_EQ(announced, (std::set<std::pair<DWORD_PTR, LPARAM>>{{0, 10}, {1, 20}, {2, 30}}));
    EXPECT_EQ(std::count(stages.begin(), stages.end(), CDDS_ITEMPOSTPAINT), 1);
    EXPECT_GE(line.left, 60);  // the second column starts after the first
    EXPECT_GT(line.bottom, line.top);
    // Sampled at mid-height, away from the ends of the line, since LineTo leaves out its end
    // point.
    EXPECT_EQ(shot.pixelColor(line.left, (line.top + line.bottom) / 2), QColor(255, 0, 0));
    DestroyWindow(hwnd);
}
