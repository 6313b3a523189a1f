/*
 * Prepares the source panel's controls when the dialog is created, then keeps them laid out and
 * ruled. WM_INITDIALOG sets font, list styles and status line and records the layout last; WM_SIZE
 * applies that layout, and WM_APP_REINIT_RESIZE records it anew. Custom-draw notifications of the
 * settings list go to a helper that draws its grid lines.
 */
#include "ui/encoding/c_source_dlg.h"

#include "platform/display/win_dialog.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_list_view.h"
#include "platform/sys_color.h"
#include "platform/win_window.h"
#include "ui/shared/command_ids.h"

namespace {

constexpr int kColorButtonFace = 15;
constexpr double kTitleScale = 1.3;

// The settings list's rows are ruled: a line left of each value and one above it.
LRESULT DrawSettingsGrid(const NMLVCUSTOMDRAW& draw) {
    // The list asks in stages: the first answer requests a call for each item, the second a call
    // after the item is painted. Only that last call draws, so the lines lie on top of the row.
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT: {
        RECT value{};
        // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: top is the subitem, 1
        // being the second column, and left is the part wanted.
        value.top = 1;
        value.left = LVIR_BOUNDS;
        if (!SendMessageW(draw.nmcd.hdr.hwndFrom, LVM_GETSUBITEMRECT, draw.nmcd.dwItemSpec,
                          reinterpret_cast<LPARAM>(&value)))
            return CDRF_DODEFAULT;
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(kColorButtonFace));
        HGDIOBJ old = SelectObject(draw.nmcd.hdc, pen);
        MoveToEx(draw.nmcd.hdc, value.left, value.top, nullptr);
        LineTo(draw.nmcd.hdc, value.left, value.bottom);
        // LineTo has moved the position to the bottom, so the second line needs a new start at the
        // corner.
        MoveToEx(draw.nmcd.hdc, value.left, value.top, nullptr);
        LineTo(draw.nmcd.hdc, value.right, value.top);
        // The pen has to be out of the device context before it is deleted.
        SelectObject(draw.nmcd.hdc, old);
        DeleteObject(pen);
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

}  // namespace

BOOL CSourceDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG: {
        if (HWND title = GetDlgItem(hWnd, kSettingsTitle))
            titleFont_.ScaleControlFont(kTitleScale, title, FW_BOLD);
        // Sent as mask and value alike, so other extended styles stay as they are.
        const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
        for (int id : {kTrackList, kSettingsList})
            if (HWND list = GetDlgItem(hWnd, id))
                SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
        // A control that cannot be subclassed stays a plain static; else it is drawn by the status
        // line alone.
        if (HWND line = GetDlgItem(hWnd, kStatusLine); line && status_.SubclassWindow(line)) {
            // The static types are numbers in the masked bits, not flags: the old type must be
            // cleared first, or the two would mix into another type.
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(line, GWL_STYLE));
            if ((style & SS_TYPEMASK) != SS_OWNERDRAW)
                SetWindowLongPtrW(line, GWL_STYLE,
                                  static_cast<LONG_PTR>((style & ~SS_TYPEMASK) | SS_OWNERDRAW));
        }
        InitResize(hWnd);
        // Not consumed: the logic is attached next.
        return FALSE;
    }
    case WM_APP_REINIT_RESIZE:
        InitResize(hWnd);
        lResult = 0;
        return TRUE;
    case WM_SIZE:
        // A minimized window has no client area to lay the controls out in.
        if (wParam != SIZE_MINIMIZED) resize_.Layout();
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only after these checks can lParam be read as the larger NMLVCUSTOMDRAW.
        if (!header || header->idFrom != kSettingsList || header->code != NM_CUSTOMDRAW)
            return FALSE;
        lResult = DrawSettingsGrid(*reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam));
        return TRUE;
    }
    default: return FALSE;
    }
}

void CSourceDlg::InitResize(HWND hWnd) {
    resize_.Init(hWnd, {{kTrackList, DialogResize::SizeX | DialogResize::SizeY},
                        {kStatusLine, DialogResize::SizeX | DialogResize::MoveY},
                        {kSettingsTitle, DialogResize::MoveY},
                        {kHideButton, DialogResize::MoveX | DialogResize::MoveY},
                        {kSettingsList, DialogResize::SizeX | DialogResize::MoveY}});
}
