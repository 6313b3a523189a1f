/*
 * Binds each main-window dialog to the class that implements it. Every method is one instantiation
 * of the CreateLogicDialog template and passes its logic, parent and skin manager through
 * unchanged, so the rules of creation belong to that template and only the choice of class is made
 * here.
 */
#include "ui/dialog_factories.h"

#include "app/i_zo_ui_mgr.h"
#include "app_ui/zo_logic_window.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/main/c_encoding_props_dlg.h"
#include "ui/main/c_main_dlg.h"
#include "ui/main/c_preview_dlg.h"
#include "ui/main/c_splitter_area_dlg.h"
#include "ui/player/c_player_dlg.h"
#include "ui/player/c_progress_dlg.h"
#include "ui/player/player_logic.h"

HWND DialogFactories::CreateMainDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const {
    return CreateLogicDialog<CMainDlg>(logic, parent, skin);
}

// The number is part of the type: CSplitterAreaDlg<214> here and CSplitterAreaDlg<217> for the
// right column are separate classes with separate static data.
HWND DialogFactories::CreateMainAreaDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const {
    return CreateLogicDialog<CSplitterAreaDlg<214>>(logic, parent, skin);
}

HWND DialogFactories::CreateRightColumnDialog(ZoBaseLogic* logic, HWND parent,
                                              IZoUiMgr* skin) const {
    return CreateLogicDialog<CSplitterAreaDlg<217>>(logic, parent, skin);
}

HWND DialogFactories::CreateSourceDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const {
    return CreateLogicDialog<CSourceDlg>(logic, parent, skin);
}

HWND DialogFactories::CreatePreviewDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const {
    return CreateLogicDialog<CPreviewDlgImpl, CPreviewDlg>(logic, parent, skin);
}

HWND DialogFactories::CreatePlayerDialog(PlayerLogic* logic, HWND parent, IZoUiMgr* skin) const {
    // The registry argument is evaluated before CreateLogicDialog can turn down a null logic, so
    // the null test has to stand here.
    return CreateLogicDialog<CPlayerDlgImpl, CPlayerDlg>(logic, parent, skin,
                                                         logic ? logic->Registry() : nullptr);
}

HWND DialogFactories::CreateSeekBarDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const {
    return CreateLogicDialog<CProgressDlgImpl, CProgressDlg>(logic, parent, skin);
}

HWND DialogFactories::CreateEncodingPropsDialog(ZoBaseLogic* logic, HWND parent,
                                                IZoUiMgr* skin) const {
    return CreateLogicDialog<CEncodingPropsDlg>(logic, parent, skin);
}
