#pragma once
// The right column of the main area (dialog 217): the encoding settings above, the preview below,
// split by a bar whose position is kept in "General\SplitterVertPos". Main thread.

#include "app/i_zo_query_interface.h"
#include "app_ui/zo_base_logic.h"
#include "ui/main/area_splitter.h"
#include "ui/main/c_properties_area.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/panels_container.h"

#include <memory>

class SplitterVertAreaLogic final : public ZoBaseLogic {
public:
    // dialogs makes the panels' dialogs and outlives the logic.
    SplitterVertAreaLogic(IZoQueryInterface* registry, const MainWindowDialogs& dialogs);

    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
    bool OnWindowChanged(HWND previous) override;

    float GetPosition() const { return splitter_.GetPosition(); }
    HWND GetPropertiesArea() const { return propertiesArea_; }
    // The preview panel's dialog; null while there is none.
    HWND GetPreview() const { return panels_.GetPanelWindow(previewPanel_); }
    // The settings area with its panel's logic; its window exists while this logic is attached.
    CPropertiesArea& Properties() { return *properties_; }

private:
    IZoQueryInterface* registry_;
    const MainWindowDialogs& dialogs_;
    PanelsContainer panels_;
    std::shared_ptr<CPropertiesArea> properties_;
    int previewPanel_;
    AreaSplitter splitter_{/*sideBySide=*/false, L"General\\SplitterVertPos"};
    HWND propertiesArea_ = nullptr;
};
