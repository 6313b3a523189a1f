/*
 * Sits as a subclass on a list-view control and keeps its column widths fitted. Messages that
 * change rows are first handled by the control and then lead to Refit, which sizes the ordinary
 * columns and after that gives the remainder to the stretch column; a resize only repeats the last
 * step. Attach and Detach also lock and unlock the sizing of the header.
 */
#include "ui/track_list/c_list_column_auto_size.h"

#include "platform/display/win_list_view.h"
#include "platform/display/win_window_display.h"
#include "platform/window_geometry.h"
#include "ui/track_list/column_stretch.h"

#include <vector>

namespace {

// None of the messages Refit sends may be listed here: they pass through this subclass as well and
// would start Refit again without end.
bool ChangesRows(UINT msg) {
    return msg == LVM_SETITEMW || msg == LVM_INSERTITEMW || msg == LVM_DELETEITEM ||
           msg == LVM_DELETEALLITEMS || msg == LVM_SETITEMTEXTW;
}

HWND HeaderOf(HWND list) { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); }

}  // namespace

CListColumnAutoSize::CListColumnAutoSize() : list_(this, 0) {}

CListColumnAutoSize::~CListColumnAutoSize() { Detach(); }

bool CListColumnAutoSize::Attach(HWND listView) {
    if (Attached() || !list_.SubclassWindow(listView)) return false;
    // The first value is the mask, so the control's other extended styles stay as they are.
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT,
                 LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT);
    SetHeaderSizing(false);
    if (autoFit_) Refit();
    return true;
}

HWND CListColumnAutoSize::Detach() {
    if (!Attached()) return nullptr;
    HWND list = list_.m_hWnd;
    // Comes before the unsubclassing because it reaches the header through list_.m_hWnd.
    SetHeaderSizing(true);
    if (list_.UnsubclassWindow()) return list;
    return nullptr;
}

void CListColumnAutoSize::Refit() {
    if (!Attached()) return;
    SetRedraw(false);
    // The order matters: Stretch subtracts the widths that AutoSizeColumns has just set.
    AutoSizeColumns();
    Stretch();
    SetRedraw(true);
}

BOOL CListColumnAutoSize::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam,
                                               LRESULT& result, DWORD mapId) {
    if (mapId != 0) return FALSE;
    if (msg == WM_SIZE) {
        // The row contents have not changed, so only the remainder is worked out anew; FALSE lets
        // the control handle the message too.
        if (autoFit_ && wParam != SIZE_MINIMIZED) Stretch();
        return FALSE;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ADD && GetKeyState(VK_CONTROL) < 0) {
        // The control's own shortcut that sizes every column would undo the fit.
        result = 0;
        return TRUE;
    }
    if (ChangesRows(msg)) {
        // The control must take the change first so that the fit measures the new rows. Each such
        // message costs a full refit, so 500 insertions mean 500 refits unless auto-fit is off.
        result = list_.DefWindowProc(msg, wParam, lParam);
        if (autoFit_ && Attached()) Refit();
        return TRUE;
    }
    return FALSE;
}

void CListColumnAutoSize::SetRedraw(bool on) {
    SendMessageW(list_.m_hWnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void CListColumnAutoSize::AutoSizeColumns() {
    HWND list = list_.m_hWnd;
    auto count = static_cast<int>(SendMessageW(HeaderOf(list), HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return;
    // An empty column behind the last one, so that sizing the last column to its header does not
    // stretch it to the control's edge.
    LVCOLUMNW extra;
    extra.mask = LVCF_FMT | LVCF_TEXT;
    wchar_t empty[] = L"";
    extra.pszText = empty;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(&extra));
    for (int i = 0; i < count; ++i) {
        // A column of width 0 stays hidden.
        if (i == stretchColumn_ ||
            SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0) == 0)
            continue;
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                     MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
    }
    // The extra column has to go before Stretch runs, which would count it among the others.
    SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(count), 0);
}

void CListColumnAutoSize::Stretch() {
    HWND list = list_.m_hWnd;
    auto count = static_cast<int>(SendMessageW(HeaderOf(list), HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> widths;
    for (int i = 0; i < count; ++i)
        widths.push_back(
            static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0)));
    RECT client{};
    GetClientRect(list, &client);
    int width = StretchColumnWidth(widths, stretchColumn_, client.right - client.left);
    // A negative width means that stretchColumn_ names no column, so nothing is resized.
    if (width < 0) return;
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(stretchColumn_),
                 MAKELPARAM(width, 0));
}

void CListColumnAutoSize::SetHeaderSizing(bool sizeable) {
    HWND header = HeaderOf(list_.m_hWnd);
    if (!header) return;
    LONG_PTR style = GetWindowLongPtrW(header, GWL_STYLE);
    LONG_PTR wanted = sizeable ? (style & ~static_cast<LONG_PTR>(HDS_NOSIZING))
                               : (style | HDS_NOSIZING);
    if (wanted != style) SetWindowLongPtrW(header, GWL_STYLE, wanted);
}
