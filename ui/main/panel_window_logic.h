#pragma once
// A logic that a panel dialog drives: told when the dialog's window comes (the dialog's
// WM_INITDIALOG) and goes (its WM_DESTROY, with a null window). Main thread.

#include "platform/win_types.h"

class PanelWindowLogic {
public:
    virtual void OnWindowChanged(HWND window) = 0;
    virtual ~PanelWindowLogic() = default;
};
