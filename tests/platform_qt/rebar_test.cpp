/*
 * Inserts two bands into a rebar by message and reads the children's rectangles to check the
 * layout. It then edits the band styles and deletes a band, checking the positions again after
 * each. One band holds a child of the rebar and the other a child of the dialog, so positions are
 * compared in the rebar's coordinates.
 */
#include "platform/win_rebar.h"
#include "tests/platform_qt/test_dialog.h"

#include <gtest/gtest.h>

namespace {

RECT PlaceIn(HWND window, HWND in) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

TEST(Rebar, BandsSitLeftToRightAndTheLastTakesTheRest) {
    TestDialog dialog({}, 200, 100);
    HWND hwnd = dialog.CreateModeless();
    HWND rebar = CreateWindowExW(0, REBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT, 0, 10, 300, 40, hwnd,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(rebar, nullptr);
    HWND first = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, rebar, nullptr, nullptr, nullptr);
    HWND sibling = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);

    REBARBANDINFOW band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_IDEALSIZE | RBBIM_ID;
    band.fStyle = RBBS_CHILDEDGE;
    band.hwndChild = first;
    band.cxMinChild = 80;
    band.cyMinChild = 22;
    band.cxIdeal = 120;
    band.wID = 60160;
    // An index of -1 appends the band at the end.
    ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
    // The structure is reused: the style, the mask and the minimum width of 80 carry over from the
    // first band.
    band.hwndChild = sibling;
    band.cxIdeal = 50;
    band.cyMinChild = 26;
    band.wID = 60161;
    ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
    EXPECT_FALSE(SendMessageW(rebar, RB_INSERTBANDW, 7, reinterpret_cast<LPARAM>(&band)));
    REBARBANDINFOW oldSize = band;
    // A structure size 8 bytes short must be refused. The count of 2 below shows that neither
    // failed insert left a band behind.
    oldSize.cbSize = sizeof(REBARBANDINFOW) - 8;
    EXPECT_FALSE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&oldSize)));
    EXPECT_EQ(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0), 2);
    // The bar is as high as its tallest band: 26 out of 22 and 26. The first child is stretched to
    // that height as well.
    EXPECT_EQ(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0), 26);

    RECT r = PlaceIn(first, rebar);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom - r.top, 26);
    r = PlaceIn(sibling, rebar);  // placed over the rebar though it is the dialog's child
    // The second band starts where the first one's ideal width of 120 ends, and runs to the
    // rebar's full 300 despite its own ideal width of 50.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);

    // Locking the bands: every band's style changes, nothing else.
    for (int i = static_cast<int>(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0)) - 1; i >= 0; --i) {
        REBARBANDINFOW info;
        // The mask limits both the read and the write to the style, so the other fields of this
        // structure do not touch the band.
        info.fMask = RBBIM_STYLE;
        ASSERT_TRUE(SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)));
        info.fStyle |= RBBS_NOGRIPPER;
        ASSERT_TRUE(SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)));
    }
    REBARBANDINFOW info;
    info.fMask = RBBIM_STYLE | RBBIM_ID;
    SendMessageW(rebar, RB_GETBANDINFOW, 1, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.fStyle, RBBS_CHILDEDGE | RBBS_NOGRIPPER);
    EXPECT_EQ(info.wID, 60161u);
    EXPECT_EQ(PlaceIn(sibling, rebar).left, 120);

    // Deleting the first band moves the rest to the left.
    EXPECT_TRUE(SendMessageW(rebar, RB_DELETEBAND, 0, 0));
    EXPECT_EQ(PlaceIn(sibling, rebar).left, 0);
    DestroyWindow(hwnd);
}
