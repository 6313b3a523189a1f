#pragma once
// Bitmaps made from pixels and image lists: rows of equal-sized images that controls draw by index
// (a list view's row images). UI thread only.

#include "platform/win_gdi.h"

// A bitmap of 32 bits a pixel (rows top down, each pixel blue, green, red, alpha) or of 1 bit a pixel
// (rows padded to 16 bits, most significant bit first). Null for another depth or a bad size.
// Freed with DeleteObject.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR32 = 0x0020;

// Null for a size that is not positive.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// FALSE for an unknown handle (also one already destroyed).
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the bitmap as images of the list's width side by side, and returns the index of the first, or
// -1 (unknown list or bitmap, or a bitmap narrower than one image). With ILC_MASK, the set bits of
// the 1-bit mask mark transparent pixels; without ILC_COLOR32 the bitmap's alpha is ignored.
// The bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// -1 for an unknown handle.
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
