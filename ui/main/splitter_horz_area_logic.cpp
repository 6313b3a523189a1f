#include "ui/main/splitter_horz_area_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/win_dialog.h"
#include "ui/main/c_splitter_area_dlg.h"

namespace {

const wchar_t kPositionKey[] = L"General\\SplitterHorzPos";

}  // namespace

SplitterHorzAreaLogic::SplitterHorzAreaLogic(IZoQueryInterface* registry)
    : registry_(registry), rightColumn_(std::make_shared<SplitterVertAreaLogic>(registry)) {
    SplitterGeometry& g = splitter_.Geometry();
    g.firstPaneMinimum = 0.6f;
    g.secondPaneMinimum = 0.1f;
    g.snapShare = 0.1f;
    g.gap = 0;
    // The source list's logic and dialog come with the track list; until then its pane stays empty.
    sourcePanel_ = panels_.AddPanel(nullptr);
    rightPanel_ = panels_.AddPanel(nullptr);
}

void SplitterHorzAreaLogic::OnWindowChanged(HWND window) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    if (!window) {
        settings->WriteFloat(kPositionKey, splitter_.GetPosition());
        splitter_.Release();
        panels_.DestroyPanels();
        return;
    }
    panels_.CreatePanel(sourcePanel_, window, CSplitterAreaDlg::kPaneFirst, nullptr, nullptr);
    SplitterVertAreaLogic* right = rightColumn_.get();
    panels_.CreatePanel(
        rightPanel_, window, CSplitterAreaDlg::kPaneSecond,
        [right](const std::shared_ptr<ZoBaseLogic>&, HWND parent, IZoUiMgr*) {
            return CSplitterAreaDlg::Create(217, right, parent);
        },
        nullptr);
    splitter_.SetPanes(GetDlgItem(window, CSplitterAreaDlg::kBar), GetDlgItem(window, CSplitterAreaDlg::kPaneFirst),
                       GetDlgItem(window, CSplitterAreaDlg::kPaneSecond));
    splitter_.SetPosition(settings->ReadFloat(kPositionKey, 0.7f));
}
