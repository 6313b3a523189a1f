#pragma once
// The report-style list view: columns, items with sub-item texts, item data and state.

#include "platform/display/win_commctrl.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_scroll.h"

constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
// Without it the list destroys its image lists when it is destroyed.
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// wParam: which list (LVSIL_); lParam: HIMAGELIST. Both answer the list held before or now.
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVSIL_STATE = 2;

constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
constexpr UINT LVM_FINDITEMW = LVM_FIRST + 83;
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETSTRINGWIDTHW = LVM_FIRST + 87;
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr LPARAM LVNI_ALL = 0x0;
constexpr LPARAM LVNI_FOCUSED = 0x1;
constexpr LPARAM LVNI_SELECTED = 0x2;
constexpr UINT LVFI_PARAM = 0x1;
constexpr UINT LVFI_STRING = 0x2;
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
// A single click on a row activates it (LVN_ITEMACTIVATE), as a double click always does.
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x40;
constexpr DWORD LVS_EX_UNDERLINEHOT = 0x800;
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x10000;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;

constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_DELETEITEM = static_cast<UINT>(-103);
constexpr UINT LVN_DELETEALLITEMS = static_cast<UINT>(-104);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT LVN_ITEMACTIVATE = static_cast<UINT>(-114);
constexpr UINT LVIF_ALLCHANGED = LVIF_STATE;

// LVN_ITEMACTIVATE: the activated row in iItem.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};

struct LVITEMW {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
    int iGroupId = 0;  // with LVIF_GROUPID
};

struct LVFINDINFOW {
    UINT flags = 0;
    const wchar_t* psz = nullptr;
    LPARAM lParam = 0;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = 0;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// Custom drawing (NM_CUSTOMDRAW to the parent). The list asks at the start of each paint
// (CDDS_PREPAINT, with a device context that measures but does not draw); when the answer holds
// CDRF_NOTIFYITEMDRAW each row is announced before (CDDS_ITEMPREPAINT) and, when that answer holds
// CDRF_NOTIFYPOSTPAINT, after it is drawn (CDDS_ITEMPOSTPAINT), with a device context that draws
// on the rows. CDRF_SKIPDEFAULT at an item's pre-paint leaves the row undrawn. Rectangles are in
// the coordinates of the rows' area (below the header), as LVM_GETSUBITEMRECT answers them.
constexpr DWORD CDDS_PREPAINT = 0x00001;
constexpr DWORD CDDS_POSTPAINT = 0x00002;
constexpr DWORD CDDS_ITEM = 0x10000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    DWORD_PTR dwItemSpec = 0;  // the row
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;  // the row's item data
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

// wParam: row; lParam: RECT* whose top holds the column (sub-item) and left LVIR_BOUNDS. FALSE for
// a row or column that does not exist.
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr int LVIR_BOUNDS = 0;

// Groups. With the group view enabled, the rows are shown under the headers of their groups, in the
// order of the groups; a row without a group (I_GROUPIDNONE, or an id no group has) is not shown.
// Row indexes stay those of the list, whatever the groups.
// LVM_ENABLEGROUPVIEW: wParam BOOL; 1 when the mode changed, 0 when it was already so.
// LVM_INSERTGROUP: wParam the position (-1 the end), lParam LVGROUP* with LVGF_GROUPID; the
// position, or -1 for a missing or taken id. LVM_REMOVEGROUP: wParam the id; the group's position
// or -1; its rows keep their id and are no longer shown. LVM_GETGROUPINFO: wParam the id, lParam
// LVGROUP* (LVGF_HEADER copies up to cchHeader - 1 characters); the id or -1.
constexpr UINT LVM_INSERTGROUP = LVM_FIRST + 145;
constexpr UINT LVM_GETGROUPINFO = LVM_FIRST + 149;
constexpr UINT LVM_REMOVEGROUP = LVM_FIRST + 150;
constexpr UINT LVM_GETGROUPCOUNT = LVM_FIRST + 152;
constexpr UINT LVM_ENABLEGROUPVIEW = LVM_FIRST + 157;
constexpr UINT LVM_REMOVEALLGROUPS = LVM_FIRST + 160;
constexpr UINT LVM_ISGROUPVIEWENABLED = LVM_FIRST + 175;
constexpr UINT LVIF_GROUPID = 0x100;
constexpr int I_GROUPIDNONE = -2;
constexpr UINT LVGF_HEADER = 0x1;
constexpr UINT LVGF_STATE = 0x4;
constexpr UINT LVGF_ALIGN = 0x8;
constexpr UINT LVGF_GROUPID = 0x10;
constexpr UINT LVGA_HEADER_LEFT = 0x1;

struct LVGROUP {
    UINT cbSize = sizeof(LVGROUP);
    UINT mask = 0;
    wchar_t* pszHeader = nullptr;
    int cchHeader = 0;
    wchar_t* pszFooter = nullptr;
    int cchFooter = 0;
    int iGroupId = 0;
    UINT stateMask = 0;
    UINT state = 0;
    UINT uAlign = 0;
};

// Columns: LVM_SETCOLUMNW (wParam the column, lParam LVCOLUMNW*) changes what the mask names;
// LVM_GETCOLUMNW reads it (LVCF_TEXT copies up to cchTextMax - 1 characters). A width of
// LVSCW_AUTOSIZE fits a column to its cells, LVSCW_AUTOSIZE_USEHEADER to its cells and header.
constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr DWORD LVS_EX_LABELTIP = 0x4000;

// Scrolling. LVM_SCROLL: wParam dx, lParam dy in pixels; the report view scrolls by whole rows
// outside the group view. LVM_GETITEMRECT: wParam the row, lParam RECT* (left LVIR_BOUNDS); the
// row's rectangle in the rows' area, FALSE for a row that does not exist or is not shown.
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
// The position of a report list view's scroll bar: outside the group view the rows scrolled past,
// in the group view pixels. 0 for other windows and for a list that is not scrolled.
int GetScrollPos(HWND hwnd, int bar);
