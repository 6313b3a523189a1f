#pragma once
// The dialog that asks how the two views of 3D video are laid out in the picture. The list shows
// the layouts in index order with the index as each entry's data. Main thread.

#include "app_ui/zo_base_logic.h"
#include "app_ui/zo_logic_filters.h"

class IZoQueryInterface;

class Video3dTypeLogic final : public ZoBaseLogic, public ZoLogicDlgBehavior<Video3dTypeLogic> {
public:
    // preselect: the list index selected when the dialog opens; the registry gives the language.
    Video3dTypeLogic(IZoQueryInterface* registry, int preselect)
        : registry_(registry), preselect_(preselect) {}

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;
    // The data of the entry selected when the dialog was confirmed (or opened); 0 without one.
    int Layout() const { return layout_; }

private:
    IZoQueryInterface* registry_;
    int preselect_;
    int layout_ = 0;
};

// Runs the dialog modally over parent, through the skin first and the program's own dialog
// otherwise. layout: the preselected index in, the chosen one out. True only when ended with OK.
bool RunVideo3dTypeDialog(IZoQueryInterface* registry, HWND parent, int& layout);
