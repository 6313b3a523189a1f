#pragma once
// The dialogs the main window's logics make for their panels, each bound to its logic: the skin
// manager is asked first. The ui root implements it (ui/dialog_factories.h, where every dialog
// class is known) and hands it to the main logic, which hands it on to the logics it makes; it
// outlives them. Each answers null without a logic or a skin manager, or when the window cannot
// be made. Main thread.

#include "platform/win_types.h"

class IZoUiMgr;
class PlayerLogic;
class ZoBaseLogic;

class MainWindowDialogs {
public:
    // Dialog 214: the main area, source list and right column side by side.
    virtual HWND CreateMainAreaDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 203: the source list, left in the main area.
    virtual HWND CreateSourceDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 217: the right column, settings above the preview.
    virtual HWND CreateRightColumnDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 216: the preview, below the settings in the right column.
    virtual HWND CreatePreviewDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 208: the player controls, below the seek bar.
    virtual HWND CreatePlayerDialog(PlayerLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 213: the seek bar, below the main area.
    virtual HWND CreateSeekBarDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin) const = 0;
    // Dialog 215: the encoding settings panel, inside the properties area.
    virtual HWND CreateEncodingPropsDialog(ZoBaseLogic* logic, HWND parent,
                                           IZoUiMgr* skin) const = 0;
    virtual ~MainWindowDialogs() = default;
};
