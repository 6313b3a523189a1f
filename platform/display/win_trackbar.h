#pragma once
// The trackbar control: class name, styles, messages and the scroll codes it sends, under the
// Windows names and values. A horizontal bar tells its parent of every move the user makes with
// WM_HSCROLL: the code in the low word of wParam, the position in the high word for
// TB_THUMBTRACK and TB_THUMBPOSITION (else 0), the bar in lParam. Moves made by messages raise
// nothing. With the focus (a tab stop) its keys move it: Left and Up a line towards the minimum
// (TB_LINEUP), Right and Down one towards the maximum (TB_LINEDOWN), Page Up and Page Down a page
// (TB_PAGEUP, TB_PAGEDOWN), Home and End to the ends (TB_TOP, TB_BOTTOM); each is closed by
// TB_ENDTRACK at once. The left button's press and moves over the bar reach its window first as
// WM_LBUTTONDOWN and WM_MOUSEMOVE (client coordinates): a subclass that handles the press and does
// not pass it on keeps the bar from acting on it.

#include "platform/win_window.h"

constexpr const wchar_t* TRACKBAR_CLASSW = L"msctls_trackbar32";
constexpr const wchar_t* TRACKBAR_CLASS = TRACKBAR_CLASSW;

// Styles. Ticks are drawn below (TBS_TOP: above, TBS_BOTH: on both sides) unless TBS_NOTICKS; the
// selection range is drawn only with TBS_ENABLESELRANGE.
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;  // recognised only: bars here lie horizontally
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;

// Messages. The range is min..max; positions and the selection are kept inside it. TBM_SETRANGE
// and TBM_SETSEL take two unsigned 16-bit values in lParam (low word: min or start); the others
// take a full 32-bit value in lParam; wParam is the redraw flag (TBM_SETRANGEMIN/MAX, TBM_SETPOS,
// the selection messages).
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETSEL = WM_USER + 10;
constexpr UINT TBM_SETSELSTART = WM_USER + 11;
constexpr UINT TBM_SETSELEND = WM_USER + 12;
constexpr UINT TBM_GETSELSTART = WM_USER + 17;
constexpr UINT TBM_GETSELEND = WM_USER + 18;
constexpr UINT TBM_CLEARSEL = WM_USER + 19;
// Both answer the previous size. The page size starts at a fifth of the range, the line size at 1.
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// lParam: RECT* in the bar's client coordinates. The channel spans the thumb's centre from the
// minimum (left) to the maximum (right); the thumb rectangle is where the thumb is drawn now.
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;

// Scroll codes: a line or a page towards the minimum (UP) or the maximum (DOWN), a thumb drag and
// its end position, the ends of the range; TB_ENDTRACK closes every user move.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;
