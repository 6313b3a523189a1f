#pragma once
// Bitmaps and icons, made from pixels or loaded from the resources (resource_module.h), and image
// lists: rows of equal-sized images that controls draw by index (a list view's row images, a
// toolbar's buttons). Resource names are MAKEINTRESOURCEW ids; a failed load answers null with
// ERROR_RESOURCE_NAME_NOT_FOUND as the last error. UI thread only.

#include "platform/display/win_gdi.h"

// A bitmap of 32 bits a pixel (rows top down, each pixel blue, green, red, alpha) or of 1 bit a
// pixel (rows padded to 16 bits, most significant bit first). Null for another depth or a bad size.
// Freed with DeleteObject.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// GetObjectW (win_gdi.h) describes bitmaps with a BITMAP.

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
// The system's large and small icon sizes.
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

// The bitmap resource: 32 bits a pixel with alpha. Freed with DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE module, const wchar_t* name);
// IMAGE_BITMAP: the bitmap resource, stretched to cx x cy when both are given. IMAGE_ICON: the
// icon resource's image of cx x cy, made from the nearest larger (else the largest) image when
// the resource has no such size; a size of 0 is the system large icon's with LR_DEFAULTSIZE and
// the resource's first image's otherwise. The caller frees the bitmap (DeleteObject) or the icon
// (DestroyIcon).
HANDLE LoadImageW(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags);

// The icons of a program file. A program here carries none inside: its icon is the image beside it
// named after it with the extension ".png" ("/opt/x/player" -> "/opt/x/player.png"), which gives
// one icon, index 0, at the system's large and small sizes. Answers the number of icons made (0 or
// 1); large and small, each may be null, are set to null when none is. The caller destroys them.
UINT ExtractIconExW(const wchar_t* file, int index, HICON* large, HICON* small, UINT count);

struct ICONINFO {
    BOOL fIcon = TRUE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;   // 1 bit a pixel, set where the icon is transparent
    HBITMAP hbmColor = nullptr;  // 32 bits a pixel
};
// FALSE for a handle that is not an icon. The caller deletes both bitmaps.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// FALSE for a handle that is not an icon.
BOOL DestroyIcon(HICON icon);
// A new icon with the same pixels, or null.
HICON CopyIcon(HICON icon);

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR32 = 0x0020;

// Null for a size that is not positive.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// FALSE for an unknown handle (also one already destroyed).
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the bitmap as images of the list's width side by side, and returns the index of the first,
// or -1 (unknown list or bitmap, or a bitmap narrower than one image). With ILC_MASK, the set bits
// of the 1-bit mask mark transparent pixels; without ILC_COLOR32 the bitmap's alpha is ignored. The
// bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with the pixels of the mask colour transparent and all others opaque.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
// A list of the bitmap resource cut into images cx wide (as high as the bitmap). With CLR_NONE the
// bitmap's alpha is kept; with CLR_DEFAULT the colour of its top left pixel is the mask colour,
// otherwise the colour given. Only IMAGE_BITMAP; null when the bitmap is missing or narrower than
// cx. The caller destroys the list.
HIMAGELIST ImageList_LoadImageW(HINSTANCE module, const wchar_t* name, int cx, int grow,
                                COLORREF mask, UINT type, UINT flags);
// -1 for an unknown handle.
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
