/*
 * Describes the adding-progress dialog as constant tables that live for the whole run, so callers
 * can keep the returned reference.
 */
#include "resources/playlist_fill_dialog.h"

#include "platform/win_ctrl.h"
#include "platform/win_dialog.h"
#include "platform/win_window.h"

const DialogTemplate& PlaylistFillDialogTemplate() {
    // Margins are 7 units: the bar spans 7 + 246 + 7 = 260, and Cancel is centred, 105 + 50 + 105.
    static const DialogItemTemplate kItems[] = {
        {PROGRESS_CLASS, L"", IDC_PLAYLIST_FILL_PROGRESS, WS_CHILD | WS_VISIBLE, 0, 7, 7, 246, 10},
        {WC_STATIC, L"", IDC_PLAYLIST_FILL_TEXT, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 22, 246, 9},
        {WC_BUTTON, L"Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 105, 38, 50, 14},
    };
    // Without WS_VISIBLE the dialog starts hidden; the height is 38 + 14 + 7 = 59.
    static const DialogTemplate kDialog = {
        IDD_PLAYLIST_FILL,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
        0,
        0,
        0,
        260,
        59,
        L"Adding in progress...",
        L"MS Shell Dlg",
        8,
        kItems,
        static_cast<int>(sizeof(kItems) / sizeof(kItems[0])),
    };
    return kDialog;
}
