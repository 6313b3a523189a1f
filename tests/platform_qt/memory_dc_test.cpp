/*
 * Draws into bitmaps through memory device contexts, reads the pixels back and copies them between
 * contexts. The steps share two contexts, so pixels filled early are what later copies are checked
 * against. The original objects are selected back before the bitmaps are deleted, because a bitmap
 * in use cannot be.
 */
#include "platform/win_gdi.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(200, 10, 10);
constexpr COLORREF kBlue = RGB(10, 10, 200);

void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TEST(MemoryDc, DrawsIntoItsBitmapWhichCopiesToAnotherContext) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(source, 20, 10);
    ASSERT_TRUE(bitmap);
    HGDIOBJ initial = SelectObject(source, bitmap);
    ASSERT_TRUE(initial);
    EXPECT_EQ(GetPixel(source, 5, 5), RGB(0, 0, 0));
    // The right and bottom edges are exclusive: columns 0 to 9 turn red, and column 10 stays
    // black.
    Fill(source, {0, 0, 10, 10}, kRed);
    EXPECT_EQ(GetPixel(source, 9, 9), kRed);
    EXPECT_EQ(GetPixel(source, 10, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(source, 20, 0), CLR_INVALID);

    // A selected bitmap is in use: it can be neither deleted nor selected elsewhere.
    EXPECT_FALSE(DeleteObject(bitmap));
    HDC target = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(target, bitmap), nullptr);
    HBITMAP copy = CreateCompatibleBitmap(target, 20, 10);
    HGDIOBJ targetInitial = SelectObject(target, copy);
    // Source columns 0 to 9 land in target columns 10 to 19.
    EXPECT_TRUE(BitBlt(target, 10, 0, 10, 10, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(target, 15, 5), kRed);
    EXPECT_EQ(GetPixel(target, 5, 5), RGB(0, 0, 0));

    // With the origin moved, logical points are shifted for drawing, reading and copying alike.
    POINT old{-1, -1};
    // Logical 100,50 now means pixel 0,0, so the fill from 110 to 120 covers pixel columns 10 to
    // 19.
    SetWindowOrgEx(source, 100, 50, &old);
    EXPECT_EQ(old.x, 0);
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
