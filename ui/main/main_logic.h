#pragma once
// The logic of the main dialog (201): places its four panels over the placeholders (the bar dialog
// over 1002, the main area over 1003, the seek bar over 1005, the player controls over 1004), keeps
// "Convert all tracks" enabled while the list has tracks, shows the preview's position in the
// status text, and carries out the convert commands. Lives as long as the dispatch window keeps it;
// a new dialog for the same logic builds the panels again. Main thread.

#include "app/i_zo_query_interface.h"
#include "app_ui/zo_base_logic.h"
#include "playlist/playlist.h"
#include "ui/main/c_main_dlg.h"
#include "ui/main/c_toolbar_dlg.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/panels_container.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/player/player_control.h"

#include <boost/signals2.hpp>

#include <functional>
#include <memory>
#include <vector>

class MainLogic final : public ZoBaseLogic, public ControlProgress<MainLogic> {
public:
    static constexpr int kStatusText = CMainDlg::kStatusText;

    // The position text alone: the seek bar is a panel of its own.
    static ProgressControlIds ProgressIds() { return {.positionText = kStatusText}; }

    // Runs the conversion of the tracks with these ids; owner is the main dialog.
    using EncodingRunner = std::function<void(const std::vector<PlaylistItemId>& ids, HWND owner)>;

    // dialogs makes the panels' dialogs and outlives the logic.
    MainLogic(IZoQueryInterface* registry, const MainWindowDialogs& dialogs);
    ~MainLogic() override;
    MainLogic(const MainLogic&) = delete;
    MainLogic& operator=(const MainLogic&) = delete;

    // Carries out the convert commands; hands the dispatch window's close query to the modal
    // dialog over the main dialog, if any.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;
    void ConvertTracks();
    void SetEncodingRunner(EncodingRunner runner) { runEncoding_ = std::move(runner); }

    HWND GetWindow() const { return m_window; }
    CToolbarDlg* GetBar() const { return bar_.get(); }
    SplitterHorzAreaLogic& MainArea() { return *mainArea_; }
    // The seek bar panel's dialog; null while there is none.
    HWND GetSeekBar() const { return panels_.GetPanelWindow(seekBarPanel_); }
    // The player controls panel's dialog; null while there is none.
    HWND GetPlayerPanel() const { return panels_.GetPanelWindow(playerPanel_); }

private:
    void OnItemCountChanged(int count);

    IZoQueryInterface* registry_;
    const MainWindowDialogs& dialogs_;
    PanelsContainer panels_;
    int toolbarPanel_;
    int mainAreaPanel_;
    int seekBarPanel_;
    int playerPanel_;
    std::shared_ptr<SplitterHorzAreaLogic> mainArea_;
    std::unique_ptr<CToolbarDlg> bar_;
    EncodingRunner runEncoding_;
    boost::signals2::scoped_connection itemCount_;
};
