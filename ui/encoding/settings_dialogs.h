#pragma once
// The modal settings dialogs: each asked of the skin manager under its own id first. -1 without a
// logic or a skin manager; else the dialog's result (the own dialogs always end with 1). Main
// thread.

#include "platform/win_types.h"

class IZoUiMgr;
class ZoBaseLogic;

// Dialog 204: where the outputs go.
INT_PTR RunDestinationDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
// Dialog 212: what happens to an output file that exists.
INT_PTR RunIfExistDialog(ZoBaseLogic* logic, HWND parent, IZoUiMgr* skin);
