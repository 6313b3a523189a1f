/*
 * Sets the pane limits of a splitter and carries its position between the settings and the screen:
 * Open reads it, Close writes it back.
 */
#include "ui/main/area_splitter.h"

#include "app/i_zo_settings.h"

AreaSplitter::AreaSplitter(bool sideBySide, const wchar_t* positionKey)
    : CSplitterNoWnd(sideBySide), positionKey_(positionKey) {
    SplitterGeometry& g = Geometry();
    g.firstPaneMinimum = 0.6f;
    g.secondPaneMinimum = 0.1f;
    g.snapShare = 0.1f;
    g.gap = 0;
}

void AreaSplitter::Open(IZoSettings& settings, HWND bar, HWND firstPane, HWND secondPane) {
    SetPanes(bar, firstPane, secondPane);
    SetPosition(settings.ReadFloat(positionKey_, 0.7f));
}

void AreaSplitter::Close(IZoSettings& settings) {
    // The position is read before Release lets go of the panes.
    settings.WriteFloat(positionKey_, GetPosition());
    Release();
}
