/*
 * Builds two stacked panes with a splitter between them when its window arrives, and takes them
 * down when the window goes. The constructor makes the logic behind both panes once;
 * OnWindowChanged then creates or drops only their windows, so that logic outlives a change of
 * window. The splitter is given the program settings both on opening and on closing.
 */
#include "ui/main/splitter_vert_area_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "ui/main/c_splitter_area_dlg.h"
#include "ui/player/preview_logic.h"
#include "ui/shared/skin_manager.h"

SplitterVertAreaLogic::SplitterVertAreaLogic(IZoQueryInterface* registry,
                                             const MainWindowDialogs& dialogs)
    : registry_(registry), dialogs_(dialogs) {
    previewPanel_ = panels_.AddPanel(std::make_shared<PreviewLogic>(registry));
    properties_ = std::make_shared<CPropertiesArea>(registry, dialogs);
}

bool SplitterVertAreaLogic::OnWindowChanged(HWND) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    HWND window = m_window;
    if (!window) {
        splitter_.Close(*settings);
        panels_.DestroyPanels();
        propertiesArea_ = nullptr;
        return true;
    }
    panels_.CreatePanel(
        previewPanel_, window, SplitterAreaControls::kPaneLower,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            return dialogs_.CreatePreviewDialog(logic.get(), parent, skin);
        },
        GetSkinManager(registry_));
    // The settings area, with the settings panel in it, takes the place of its placeholder.
    RECT r{};
    // Without a placeholder r stays all zero and the area is still created, with an empty
    // rectangle.
    if (HWND placeholder = GetDlgItem(window, SplitterAreaControls::kPaneUpper)) {
        GetWindowRect(placeholder, &r);
        // GetWindowRect answers in screen coordinates, but a child is placed in its parent's
        // client area. With the client origin at (250,150), a placeholder at (300,200)-(700,500)
        // becomes (50,50)-(450,350).
        POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, window, c, 2);
        r = {c[0].x, c[0].y, c[1].x, c[1].y};
        DestroyWindow(placeholder);
    }
    propertiesArea_ = properties_->Create(window, r);
    // Comes last because it takes the handles of both panes, which the steps above put in place.
    splitter_.Open(*settings, GetDlgItem(window, SplitterAreaControls::kBar), propertiesArea_,
                   GetDlgItem(window, SplitterAreaControls::kPaneLower));
    return true;
}
