#pragma once
// The splitter of a main-window area: both areas share its limits, and each keeps its position
// under its own settings key across runs. Main thread.

#include "ui/main/c_splitter_no_wnd.h"

class IZoSettings;

class AreaSplitter final : public CSplitterNoWnd {
public:
    AreaSplitter(bool sideBySide, const wchar_t* positionKey);

    // Takes the panes and lays them out at the stored position (0.7 when none is stored).
    void Open(IZoSettings& settings, HWND bar, HWND firstPane, HWND secondPane);
    // Stores the position, then takes the subclasses off.
    void Close(IZoSettings& settings);

private:
    const wchar_t* positionKey_;
};
