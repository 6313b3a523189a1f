// Device contexts and drawing objects are named by checked handles: a handle used after its
// release, released twice, or of another kind is refused and never followed.

#include "platform/display/image_list_qt.h"
#include "platform/display/win_gdi.h"
#include "tests/platform/display/test_dialog.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(200, 10, 10);

// A memory context drawing into a bitmap of its own; the pixel at (1, 1) tells what was drawn.
struct Canvas {
    Canvas()
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, 4, 4)),
          initial(SelectObject(dc, bitmap)) {}
    ~Canvas() {
        SelectObject(dc, initial);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ initial;
};

TEST(GdiHandles, StaleHandlesAreRefused) {
    Canvas canvas;
    const RECT all{0, 0, 4, 4};
    HBRUSH brush = CreateSolidBrush(kRed);
    ASSERT_TRUE(DeleteObject(brush));
    EXPECT_EQ(FillRect(canvas.dc, &all, brush), 0);
    EXPECT_EQ(SelectObject(canvas.dc, brush), nullptr);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(0, 0, 0));

    // A pen deleted while selected: the context draws with its default pen, not the freed one.
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(MoveToEx(canvas.dc, 0, 1, nullptr));
    EXPECT_TRUE(LineTo(canvas.dc, 4, 1));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(0, 0, 0));
    SelectObject(canvas.dc, oldPen);

    // A font that is gone measures as the display's font.
    LOGFONTW big;
    big.lfHeight = -60;
    HFONT font = CreateFontIndirectW(&big);
    SIZE withBig{}, plain{};
    SelectObject(canvas.dc, font);
    GetTextExtentPoint32W(canvas.dc, L"Ab", 2, &withBig);
    DeleteObject(font);
    GetTextExtentPoint32W(canvas.dc, L"Ab", 2, &plain);
    EXPECT_GT(withBig.cy, plain.cy);

    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(gone));
    EXPECT_EQ(FillRect(gone, &all, GetSysColorBrush(5)), 0);
    EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
    // A new object made in the freed place has a handle of its own.
    HDC again = CreateCompatibleDC(nullptr);
    EXPECT_NE(again, gone);
    EXPECT_FALSE(DeleteDC(gone));
    EXPECT_TRUE(DeleteDC(again));
}

TEST(GdiHandles, ReleasingTwiceIsRefused) {
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    HDC window = GetDC(nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, window), 1);
    EXPECT_EQ(ReleaseDC(nullptr, window), 0);
    HICON icon = qtgdi::MakeIcon(QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(CopyIcon(icon), nullptr);
}

TEST(GdiHandles, HandlesOfAnotherKindAreRefused) {
    Canvas canvas;
    const RECT all{0, 0, 4, 4};
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HICON icon = qtgdi::MakeIcon(QImage(4, 4, QImage::Format_ARGB32));
    TestDialog dialog({});
    HWND window = dialog.CreateModeless();

    // A pen is no brush, a brush or a window no context, a context no object, an icon no bitmap.
    EXPECT_EQ(FillRect(canvas.dc, &all, reinterpret_cast<HBRUSH>(pen)), 0);
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(brush), &all, brush), 0);
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(window), &all, brush), 0);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(canvas.dc)));
    EXPECT_EQ(qtgdi::BitmapImage(reinterpret_cast<HBITMAP>(icon)), nullptr);
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(canvas.bitmap)));
    EXPECT_EQ(qtgdi::IconImage(reinterpret_cast<HICON>(window)), nullptr);
    // A window context is released, a memory one deleted, and not the other way round.
    HDC windowDc = GetDC(window);
    EXPECT_FALSE(DeleteDC(windowDc));
    EXPECT_EQ(ReleaseDC(window, canvas.dc), 0);
    EXPECT_EQ(ReleaseDC(window, windowDc), 1);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(0, 0, 0));

    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DestroyIcon(icon));
    DestroyWindow(window);
}

}  // namespace
