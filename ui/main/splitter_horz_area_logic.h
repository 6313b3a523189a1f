#pragma once
// The main area of the main window (dialog 214): the source list on the left and the right column
// (dialog 217) on the right, split by a bar whose position is kept in "General\SplitterHorzPos".
// Main thread.

#include "app/i_zo_query_interface.h"
#include "app_ui/zo_base_logic.h"
#include "ui/encoding/source_logic.h"
#include "ui/main/area_splitter.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/panels_container.h"
#include "ui/main/splitter_vert_area_logic.h"

#include <memory>

class SplitterHorzAreaLogic final : public ZoBaseLogic {
public:
    // dialogs makes the panels' dialogs and outlives the logic.
    SplitterHorzAreaLogic(IZoQueryInterface* registry, const MainWindowDialogs& dialogs);

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
    bool OnWindowChanged(HWND previous) override;

    float GetPosition() const { return splitter_.GetPosition(); }
    SplitterVertAreaLogic& RightColumn() { return *rightColumn_; }
    SourceLogic& SourceList() { return *sourceList_; }

private:
    IZoQueryInterface* registry_;
    const MainWindowDialogs& dialogs_;
    PanelsContainer panels_;
    int sourcePanel_;
    int rightPanel_;
    std::shared_ptr<SplitterVertAreaLogic> rightColumn_;
    std::shared_ptr<SourceLogic> sourceList_;
    AreaSplitter splitter_{/*sideBySide=*/true, L"General\\SplitterHorzPos"};
};
