#pragma once
// The main window's dialogs, each bound to its logic: the skin manager is asked for the dialog
// first and the program's own dialog class is made only when the skin supplies none. Every
// factory answers null without a logic or a skin manager, or when the window cannot be made; the
// own dialog objects free themselves when their windows go. Main thread.

#include "platform/win_types.h"

class IZoUiMgr;
class PlayerLogic;
class ZoBaseLogic;

// Dialog 201, owned by parent (the dispatch window).
HWND CreateMainDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 214: the main area, source list and right column side by side.
HWND CreateMainAreaDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 203: the source list, left in the main area.
HWND CreateSourceDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 217: the right column, settings above the preview.
HWND CreateRightColumnDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 216: the preview, below the settings in the right column.
HWND CreatePreviewDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 208: the player controls, below the seek bar.
HWND CreatePlayerDialog(PlayerLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 213: the seek bar, below the main area.
HWND CreateSeekBarDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 215: the encoding settings panel, inside the properties area.
HWND CreateEncodingPropsDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
