#pragma once
// The right column of the main area (dialog 217): the encoding settings above, the preview below,
// split by a bar whose position is kept in "General\SplitterVertPos". Main thread.

#include "app/i_zo_query_interface.h"
#include "ui/main/c_splitter_no_wnd.h"
#include "ui/main/panel_window_logic.h"
#include "ui/main/panels_container.h"

class SplitterVertAreaLogic final : public PanelWindowLogic {
public:
    explicit SplitterVertAreaLogic(IZoQueryInterface* registry);
    void OnWindowChanged(HWND window) override;

    float GetPosition() const { return splitter_.GetPosition(); }
    HWND GetPropertiesArea() const { return propertiesArea_; }

private:
    IZoQueryInterface* registry_;
    PanelsContainer panels_;
    int previewPanel_;
    CSplitterNoWnd splitter_{/*sideBySide=*/false};
    HWND propertiesArea_ = nullptr;
};
