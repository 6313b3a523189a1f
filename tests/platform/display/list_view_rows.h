#pragma once
// Small list-view steps that many tests share: a titled column, a row's image, a row's state.

#include "platform/display/win_list_view.h"

namespace test {

inline void InsertListColumn(HWND list, int at, const wchar_t* title, int width) {
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at),
                 reinterpret_cast<LPARAM>(&column));
}

inline int RowImage(HWND list, int row) {
    LVITEMW item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

inline void SetRowState(HWND list, int row, UINT state, UINT mask) {
    LVITEMW item;
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace test
