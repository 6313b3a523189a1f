/*
 * Draws off-screen with GDI calls and reads single pixels back to see what landed where. The first
 * test follows one bitmap through selection, filling, copying, a moved origin and deletion; the
 * second stretches a tiny picture held in memory. Both select their bitmap before drawing and put
 * the context's initial one back before deleting it, because a selected bitmap refuses deletion.
 */
#include "platform/display/win_gdi.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr COLORREF kRed = RGB(200, 10, 10);
constexpr COLORREF kBlue = RGB(10, 10, 200);

// The right and bottom edges of the rectangle are left out, so {0, 0, 10, 10} paints columns and
// rows 0 to 9.
void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TEST(MemoryDc, DrawsIntoItsBitmapWhichCopiesToAnotherContext) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(source, 20, 10);
    ASSERT_TRUE(bitmap);
    // The initial bitmap is kept because selecting it back is what later releases this one.
    HGDIOBJ initial = SelectObject(source, bitmap);
    ASSERT_TRUE(initial);
    EXPECT_EQ(GetPixel(source, 5, 5), RGB(0, 0, 0));
    Fill(source, {0, 0, 10, 10}, kRed);
    EXPECT_EQ(GetPixel(source, 9, 9), kRed);
    EXPECT_EQ(GetPixel(source, 10, 9), RGB(0, 0, 0));
    // The bitmap is 20 wide, so column 19 is the last; column 20 has no pixel to read.
    EXPECT_EQ(GetPixel(source, 20, 0), CLR_INVALID);

    // A selected bitmap is in use: it can be neither deleted nor selected elsewhere.
    EXPECT_FALSE(DeleteObject(bitmap));
    HDC target = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(target, bitmap), nullptr);
    HBITMAP copy = CreateCompatibleBitmap(target, 20, 10);
    HGDIOBJ targetInitial = SelectObject(target, copy);
    // Source columns 0 to 9 land on target columns 10 to 19: (15, 5) shows the red of (5, 5), and
    // the left half stays black.
    EXPECT_TRUE(BitBlt(target, 10, 0, 10, 10, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(target, 15, 5), kRed);
    EXPECT_EQ(GetPixel(target, 5, 5), RGB(0, 0, 0));

    // With the origin moved, logical points are shifted for drawing, reading and copying alike.
    POINT old{-1, -1};
    // Logical (100, 50) now falls on the bitmap's pixel (0, 0). The -1 values in old show that the
    // former origin really was written there.
    SetWindowOrgEx(source, 100, 50, &old);
    EXPECT_EQ(old.x, 0);
    // Less the origin this is columns 10 to 19, rows 0 to 9: the half that the red fill left
    // black.
    Fill(source, {110, 50, 120, 60}, kBlue);
    EXPECT_EQ(GetPixel(source, 115, 55), kBlue);
    EXPECT_TRUE(BitBlt(target, 0, 0, 10, 10, source, 110, 50, SRCCOPY));
    EXPECT_EQ(GetPixel(target, 5, 5), kBlue);
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(BitBlt(source, 0, 0, 10, 10, screen, 0, 0, SRCCOPY));  // a window is no source
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(SelectObject(source, initial), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(initial));  // the context's own
    SelectObject(target, targetInitial);
    EXPECT_TRUE(DeleteObject(copy));
    EXPECT_TRUE(DeleteDC(source));
    EXPECT_TRUE(DeleteDC(target));
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
}

}  // namespace

namespace {

// A 2 x 2 picture: red, green on the top row, blue, white below, stored top-down or bottom-up.
struct Dib {
    BITMAPINFO info{};
    std::uint32_t pixels[4];
    explicit Dib(bool topDown) {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 2;
        // A negative height marks the top row as first in memory, a positive one the bottom row.
        info.bmiHeader.biHeight = topDown ? -2 : 2;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // These pixels are 0xRRGGBB, while a COLORREF keeps red in its lowest byte, so 0xFF0000
        // must read back as RGB(255, 0, 0).
        const std::uint32_t top[2] = {0xFF0000, 0x00FF00};
        const std::uint32_t bottom[2] = {0x0000FF, 0xFFFFFF};
        // Bottom-up, the array holds blue, white, red, green; both layouts describe the same
        // picture.
        const std::uint32_t* first = topDown ? top : bottom;
        const std::uint32_t* second = topDown ? bottom : top;
        pixels[0] = first[0];
        pixels[1] = first[1];
        pixels[2] = second[0];
        pixels[3] = second[1];
    }
};

TEST(MemoryDc, StretchDIBitsScalesAPictureStoredEitherWay) {
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
        HGDIOBJ initial = SelectObject(dc, bitmap);
        Dib dib(topDown);
        // Each pixel becomes a 10 x 10 square at (10, 10).
        EXPECT_EQ(StretchDIBits(dc, 10, 10, 20, 20, 0, 0, 2, 2, dib.pixels, &dib.info,
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        // Columns 10 to 19 show the picture's column 0 and 20 to 29 its column 1, and rows
        // likewise, so 12 and 27 probe one square each.
        EXPECT_EQ(GetPixel(dc, 12, 12), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 27, 12), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(dc, 12, 27), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 27, 27), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 35, 35), RGB(0, 0, 0));
        // What it cannot draw it refuses and leaves the context as it was.
        Dib odd(topDown);
        odd.info.bmiHeader.biBitCount = 24;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 40, 40, 0, 0, 2, 2, odd.pixels, &odd.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 40, 0, 0, 2, 2, dib.pixels, &dib.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 40, 40, 5, 5, 2, 2, dib.pixels, &dib.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
        // The refused calls with a 40 x 40 target would have covered this point, so black shows
        // that they drew nothing.
        EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
        SelectObject(dc, initial);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

}  // namespace
