/*
 * Drives the rebar control through its window messages and checks where the band windows end up. A
 * modeless TestDialog is the parent; the bar and the band windows are made on it, bands go in with
 * RB_INSERTBANDW, and PlaceIn then measures the result in the bar's or the dialog's coordinates.
 * The dialog also records the commands and notifications that reach it, which shows what the bar
 * passes on.
 */
#include "platform/display/win_rebar.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"

#include <gtest/gtest.h>

namespace {

// GetWindowRect answers in screen coordinates; a null source window tells MapWindowPoints so, and
// the count of 2 converts the rectangle's two corners as points.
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
    // CCS_NORESIZE keeps the bar at the 300 by 40 given here, so the last band's right edge below
    // is 300 and not the dialog's width.
    HWND rebar = CreateWindowExW(0, REBARCLASSNAME, L"",
                                 WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT | CCS_NORESIZE, 0, 10, 300,
                                 40, hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(rebar, nullptr);
    HWND first = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, rebar,
                                 nullptr, nullptr, nullptr);
    HWND sibling = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd,
                                   nullptr, nullptr, nullptr);

    REBARBANDINFOW band;
    // Each member filled in below needs its bit here. cbSize is left as declared; a smaller one is
    // refused further down.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_IDEALSIZE | RBBIM_ID;
    band.fStyle = RBBS_CHILDEDGE;
    band.hwndChild = first;
    band.cxMinChild = 80;
    band.cyMinChild = 22;
    band.cxIdeal = 120;
    band.wID = 60160;
    ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(&band)));
    band.hwndChild = sibling;
    band.cxIdeal = 50;
    band.cyMinChild = 26;
    band.wID = 60161;
    ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(&band)));
    // Index -1 appends, but 7 lies beyond the bands there are: the insertion fails and the count
    // stays 2.
    EXPECT_FALSE(SendMessageW(rebar, RB_INSERTBANDW, 7, reinterpret_cast<LPARAM>(&band)));
    REBARBANDINFOW oldSize = band;
    oldSize.cbSize = sizeof(REBARBANDINFOW) - 8;
    EXPECT_FALSE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(&oldSize)));
    EXPECT_EQ(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0), 2);
    // The row is as high as its tallest band: the larger of 22 and 26. The first band's window is
    // stretched to that height too.
    EXPECT_EQ(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0), 26);

    RECT r = PlaceIn(first, rebar);
    EXPECT_EQ(r.left, 0);
    // The ideal width of 120 wins over the minimum of 80.
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom - r.top, 26);
    r = PlaceIn(sibling, rebar);  // placed over the rebar though it is the dialog's child
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 0);
    // From 120 an ideal width of 50 would end at 170; as the last band it runs on to the bar's
    // edge at 300.
    EXPECT_EQ(r.right, 300);

    // Locking the bands: every band's style changes, nothing else.
    for (int i = static_cast<int>(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0)) - 1; i >= 0; --i) {
        REBARBANDINFOW info;
        // With the style as the whole mask, writing the structure back can't disturb the band's
        // id, child or sizes.
        info.fMask = RBBIM_STYLE;
        ASSERT_TRUE(SendMessageW(rebar, RB_GETBANDINFOW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&info)));
        info.fStyle |= RBBS_NOGRIPPER;
        ASSERT_TRUE(SendMessageW(rebar, RB_SETBANDINFOW, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&info)));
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

TEST(Rebar, WithoutNoResizeItSpansItsParentAndPassesOnItsBandsMessages) {
    TestDialog dialog({}, 200, 100);
    HWND hwnd = dialog.CreateModeless();
    RECT client{};
    GetClientRect(hwnd, &client);
    // Without CCS_NORESIZE the position and size given here don't last: the bar moves to the
    // parent's top left corner, takes its client width and gets its height from the band.
    HWND rebar = CreateWindowExW(0, REBARCLASSNAME, L"", WS_CHILD | WS_VISIBLE, 5, 5, 100, 100,
                                 hwnd, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, rebar,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(77)), nullptr,
                                 nullptr);
    REBARBANDINFOW band;
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE;
    band.hwndChild = child;
    band.cxMinChild = 40;
    band.cyMinChild = 30;
    ASSERT_TRUE(SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(&band)));
    RECT r = PlaceIn(rebar, hwnd);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, 30);
    // A wider parent: told by WM_SIZE, the bar follows.
    SetWindowPos(hwnd, nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(hwnd, &client);
    // The message carries a zero size, so the new width has to come from the parent itself.
    SendMessageW(rebar, WM_SIZE, 0, 0);
    EXPECT_EQ(PlaceIn(rebar, hwnd).right, client.right);
    EXPECT_EQ(PlaceIn(child, rebar).right, client.right);

    // What a band window reports reaches the rebar's parent unchanged.
    SendMessageW(rebar, WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(child));
    // TestDialog splits wParam into id and code, so the pair shows that both halves came through.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{77, BN_CLICKED}}));
    NMHDR header;
    header.hwndFrom = child;
    header.code = TTN_GETDISPINFOW;
    SendMessageW(rebar, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(dialog.notifications, (std::vector<UINT>{TTN_GETDISPINFOW}));
    DestroyWindow(hwnd);
}
