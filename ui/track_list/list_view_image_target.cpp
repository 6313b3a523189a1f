/*
 * Finds rows by item id and sets or clears their images through list-view messages, and runs
 * timers on the same window.
 */
#include "ui/track_list/list_view_image_target.h"

#include "platform/display/win_list_view.h"
#include "platform/win_user.h"

void ListViewImageTarget::SetItemImage(unsigned long itemId, int image) {
    LVFINDINFOW find;
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(itemId);
    // -1 starts the search at the first row. An id whose row is gone gives a negative row and is
    // ignored.
    auto row = static_cast<int>(SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(&find)));
    if (row < 0) return;
    LVITEMW item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListViewImageTarget::ClearAllImages() {
    auto count = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        LVITEMW item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        // Rows without an image are skipped, since under CListColumnAutoSize each LVM_SETITEMW can
        // cost a refit of the columns.
        if (!SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ||
            item.iImage == -1)
            continue;
        item.iImage = -1;
        SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void ListViewImageTarget::StartTimer(UINT_PTR timerId, UINT periodMs) {
    // With no callback the ticks reach the list view as WM_TIMER.
    SetTimer(list_, timerId, periodMs, nullptr);
}

void ListViewImageTarget::StopTimer(UINT_PTR timerId) { KillTimer(list_, timerId); }
