#pragma once
// The drawing calls the windows use, over the painter of the paint in progress: fills, pens,
// brushes, text with DT_ flags and system colours; memory device contexts draw into a bitmap
// selected into them. UI thread only.

#include "platform/sys_color.h"
#include "platform/win_window.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;

constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr int DEFAULT_GUI_FONT = 17;

// lfHeight: a negative value is the characters' height in pixels (a positive one is taken the
// same way); lfWeight: 100 to 900, FW_NORMAL and FW_BOLD.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    wchar_t lfFaceName[32] = {};
};

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// In a WM_PAINT of a window with a display: a device context over the paint's painter. Outside a
// paint (or without a display) the context draws nothing but still measures text.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF color);
// Fonts: made from a description, selected into contexts for their text, given to static
// controls with WM_SETFONT. The stock DEFAULT_GUI_FONT is the display's own font; stock objects
// are never deleted.
HFONT CreateFontIndirectW(const LOGFONTW* description);
HGDIOBJ GetStockObject(int index);
// For a font (a LOGFONTW) or a bitmap (a BITMAP, win_image_list.h): fills the buffer and answers
// the bytes written (with a null buffer, the size needed); 0 for any other object or a buffer too
// small.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// The height of the text drawn; with DT_CALCRECT the rectangle is set to the text's size instead.
int DrawTextW(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size);

// A device context that draws into the bitmap selected into it (a 1 x 1 bitmap of its own until
// then); free it with DeleteDC, after selecting its own bitmap back. The given context is not used.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A 32-bit bitmap, black; null for a size outside 1..16384. SelectObject puts a bitmap into a
// memory context only, and into one context at a time, answering the bitmap it replaces; a
// selected bitmap cannot be deleted.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Copies a rectangle of a memory context's bitmap (SRCCOPY); FALSE for any other source.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Draws a rectangle of a 32-bit BI_RGB bitmap (DIB_RGB_COLORS, SRCCOPY) scaled into the
// rectangle (x, y, width, height) of the context, smoothly when the sizes differ; for a bottom-up
// bitmap sourceY counts from its bottom row. Answers the rows drawn, 0 for anything else. The bits
// are read during the call only.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
// The colour at a point of a memory context's bitmap; CLR_INVALID outside it or for another
// context.
COLORREF GetPixel(HDC dc, int x, int y);
// Logical point (x, y) becomes the context's top-left corner; previous gets the old origin.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
// Draws the window and its children as the display shows them (each through its own painting)
// into a memory context, the window's top-left corner at the context's; FALSE without a display or
// for another context. The flags are not used.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
