/*
 * Fills the two panes of the main area with their panels and puts the splitter to work on them.
 * The constructor creates and registers both logics once; each new window then gets fresh dialogs
 * for them, and a null window closes the splitter and drops the panel windows. The right column is
 * itself a logic with panels, made from the same registry and dialogs.
 */
#include "ui/main/splitter_horz_area_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/win_dialog.h"
#include "ui/main/c_splitter_area_dlg.h"
#include "ui/shared/skin_manager.h"

SplitterHorzAreaLogic::SplitterHorzAreaLogic(IZoQueryInterface* registry,
                                             const MainWindowDialogs& dialogs)
    : registry_(registry), dialogs_(dialogs),
      rightColumn_(std::make_shared<SplitterVertAreaLogic>(registry, dialogs)) {
    sourceList_ = std::make_shared<SourceLogic>(registry);
    sourcePanel_ = panels_.AddPanel(sourceList_);
    rightPanel_ = panels_.AddPanel(rightColumn_);
}

bool SplitterHorzAreaLogic::OnWindowChanged(HWND) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    HWND window = m_window;
    if (!window) {
        // Takes things down in the reverse order of the setup below: the splitter lets go before
        // the panels and their placeholders are released.
        splitter_.Close(*settings);
        panels_.DestroyPanels();
        return true;
    }
    IZoUiMgr* skin = GetSkinManager(registry_);
    panels_.CreatePanel(
        sourcePanel_, window, SplitterAreaControls::kPaneFirst,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            return dialogs_.CreateSourceDialog(logic.get(), parent, skin);
        },
        skin);
    panels_.CreatePanel(
        rightPanel_, window, SplitterAreaControls::kPaneSecond,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            return dialogs_.CreateRightColumnDialog(logic.get(), parent, skin);
        },
        skin);
    // The splitter is given the placeholder controls, not the panel dialogs. Moving a placeholder
    // sends it size and move messages, and the container then lays the panel over it. Opening last
    // means both placeholders are already subclassed, so the panels follow from the first move on.
    splitter_.Open(*settings, GetDlgItem(window, SplitterAreaControls::kBar),
                   GetDlgItem(window, SplitterAreaControls::kPaneFirst),
                   GetDlgItem(window, SplitterAreaControls::kPaneSecond));
    return true;
}
