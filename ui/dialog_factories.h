#pragma once
// The main window's dialogs, each bound to its logic: the skin manager is asked for the dialog
// first and the program's own dialog class is made only when the skin supplies none. Every
// factory answers null without a logic or a skin manager, or when the window cannot be made; the
// own dialog objects free themselves when their windows go. Holds nothing. Main thread.

#include "ui/main/main_window_dialogs.h"

class DialogFactories final : public MainWindowDialogs {
public:
    // Dialog 201, owned by parent (the dispatch window).
    HWND CreateMainDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const;

    HWND CreateMainAreaDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreateSourceDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreateRightColumnDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreatePreviewDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreatePlayerDialog(PlayerLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreateSeekBarDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
    HWND CreateEncodingPropsDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const override;
};
