#pragma once
// The skin manager the windows ask for their dialogs first. Main thread.

class IZoQueryInterface;
class IZoUiMgr;

// The registered skin manager itself, or null when it is not registered (never a null object:
// without it no dialog is made at all).
IZoUiMgr* GetSkinManager(IZoQueryInterface* registry);
