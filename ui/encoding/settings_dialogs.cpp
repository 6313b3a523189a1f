/*
 * Runs each modal dialog through RunLogicDialog, taking the id from the dialog class itself so
 * that class and id stay matched.
 */
#include "ui/encoding/settings_dialogs.h"

#include "app_ui/zo_logic_window.h"
#include "ui/encoding/c_destination_dlg.h"
#include "ui/encoding/c_if_exist_dlg.h"

INT_PTR RunDestinationDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) {
    return RunLogicDialog<CDestinationDlg>(logic, parent, skin, CDestinationDlg::IDD);
}

INT_PTR RunIfExistDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) {
    return RunLogicDialog<CIfExistDlg>(logic, parent, skin, CIfExistDlg::IDD);
}
