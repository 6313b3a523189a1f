/*
 * Checks that invalidating a window from a second thread makes the window's own thread paint it,
 * and that the call fails once the window is destroyed. The window procedure records the painting
 * in two globals, which the test reads while it pumps messages.
 */
#include "platform/display/win_gdi.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_paints{0};
std::atomic<std::thread::id> g_paintThread;

LRESULT PaintCounter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        // Stored before the count goes up, so whoever sees the new count also sees this id.
        g_paintThread = std::this_thread::get_id();
        ++g_paints;
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(Invalidate, FromAnotherThreadRepaintsOnTheWindowsOwnThread) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = PaintCounter;
    wc.lpszClassName = L"ZoPaintCounter";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"ZoPaintCounter", L"paints", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                10, 10, 120, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    PumpUntil([] { return g_paints > 0; });
    ASSERT_GT(g_paints, 0);
    const int before = g_paints;
    // Back to the id of no thread, so the first paint's id cannot satisfy the comparison below.
    g_paintThread = std::thread::id();
    std::thread([hwnd] { EXPECT_TRUE(InvalidateRect(hwnd, nullptr, FALSE)); }).join();
    PumpUntil([&] { return g_paints > before; });
    EXPECT_GT(g_paints, before);
    EXPECT_EQ(g_paintThread.load(), std::this_thread::get_id());

    DestroyWindow(hwnd);
    std::thread([hwnd] { EXPECT_FALSE(InvalidateRect(hwnd, nullptr, FALSE)); }).join();
}

}  // namespace
