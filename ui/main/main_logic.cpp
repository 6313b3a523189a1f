/*
 * Builds the main dialog's panels when its window arrives and lets them go when it leaves, while
 * the panel logics live on for the next window. The constructor registers the logics and keeps
 * their panel ids; OnWindowChanged pairs each id with a placeholder control and a dialog. Commands
 * arrive through ProcessWindowMessage, which starts a conversion, passes a close query on, or
 * leaves the message to the progress handling. Changes of the track count reach the convert
 * command's enabled state through a signal connection that the destructor cuts first.
 */
#include "ui/main/main_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_update.h"
#include "platform/display/win_dialog.h"
#include "platform/win_sync.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "ui/encoding/encoding_logic.h"
#include "ui/main/convert_tracks_command.h"
#include "ui/player/player_logic.h"
#include "ui/player/progress_logic.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/skin_manager.h"

namespace {

// Control ids in the dialog, not panel ids, although the numbers overlap: the container hands out
// 1001 to 1004 in the order of the AddPanel calls, so the main area is panel 1002 over control
// 1003.
constexpr int kBarPlaceholder = 1002;
constexpr int kMainAreaPlaceholder = 1003;
constexpr int kPlayerPlaceholder = 1004;
constexpr int kSeekBarPlaceholder = 1005;

}  // namespace

MainLogic::MainLogic(IZoQueryInterface* registry, const MainWindowDialogs& dialogs)
    : registry_(registry), dialogs_(dialogs),
      mainArea_(std::make_shared<SplitterHorzAreaLogic>(registry, dialogs)) {
    // The bar dialog is made here directly and bound to no logic; its panel only keeps the id.
    toolbarPanel_ = panels_.AddPanel(std::make_shared<ZoEmptyLogic>());
    mainAreaPanel_ = panels_.AddPanel(mainArea_);
    seekBarPanel_ = panels_.AddPanel(std::make_shared<ProgressLogic>(registry));
    playerPanel_ = panels_.AddPanel(std::make_shared<PlayerLogic>(registry));
    // The default runner captures the registry and not this; SetEncodingRunner replaces it as a
    // whole.
    runEncoding_ = [registry](const std::vector<PlaylistItemId>& ids, HWND owner) {
        RunEncodingDialog(registry, std::vector<unsigned long>(ids.begin(), ids.end()), owner);
    };
    itemCount_ = ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->ConnectItemCountChanged(
        [this](std::int32_t count) { OnItemCountChanged(count); }, boost::signals2::at_back);
}

MainLogic::~MainLogic() {
    // The slot captures this, so it is cut before the panels are taken down; a count change during
    // the teardown then finds no half-destroyed logic.
    itemCount_.disconnect();
    panels_.DestroyPanels();
}

bool MainLogic::OnWindowChanged(HWND) {
    HWND window = m_window;
    // m_window already holds the new state here, and null means the dialog is gone. The panel ids
    // and logics stay valid, so a later window runs through the creation below again.
    if (!window) {
        AttachProgress(registry_, nullptr);
        panels_.DestroyPanels();
        return true;
    }
    AttachProgress(registry_, window);
    // Assigning a new object frees the bar object of an earlier window. It must outlive this call,
    // so the member owns it.
    bar_ = std::make_unique<CToolbarDlg>();
    panels_.AttachPanelWindow(bar_->Create(window), toolbarPanel_, window, kBarPlaceholder);
    panels_.CreatePanel(
        mainAreaPanel_, window, kMainAreaPlaceholder,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            return dialogs_.CreateMainAreaDialog(logic.get(), parent, skin);
        },
        GetSkinManager(registry_));
    panels_.CreatePanel(
        seekBarPanel_, window, kSeekBarPlaceholder,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            return dialogs_.CreateSeekBarDialog(logic.get(), parent, skin);
        },
        GetSkinManager(registry_));
    panels_.CreatePanel(
        playerPanel_, window, kPlayerPlaceholder,
        [this](const std::shared_ptr<ZoBaseLogic>& logic, HWND parent, IZoUiMgr* skin) {
            // The cast holds because the constructor registered a PlayerLogic under playerPanel_;
            // changing that registration means changing this line too.
            return dialogs_.CreatePlayerDialog(static_cast<PlayerLogic*>(logic.get()), parent,
                                               skin);
        },
        GetSkinManager(registry_));

    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    update->HookWindow(window);
    update->AddChildWindowContainer(window);
    update->UpdateNow(true);
    // The signal reports changes only, so the present count is applied once by hand; otherwise a
    // new window over an unchanged list would not get its command state.
    OnItemCountChanged(ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetItemCount());
    return true;
}

BOOL MainLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                     LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    if (uMsg == WM_APP_CLOSE_QUERY) {
        // The modal dialog over the main dialog (a conversion run) answers whether the close waits.
        HWND popup = ::GetWindow(m_window, GW_ENABLEDPOPUP);
        // GW_ENABLEDPOPUP yields the window itself when it owns no enabled popup, so that answer
        // counts as no dialog, just like null. FALSE then leaves the query to the caller.
        if (!popup || popup == m_window) return FALSE;
        lResult = SendMessageW(popup, WM_APP_CLOSE_QUERY, wParam, lParam);
        return TRUE;
    }
    const UINT id = LOWORD(wParam);
    // The id means something only for WM_COMMAND, hence the message test comes first. The
    // notification code in the high word is not looked at, so menu, accelerator and button all
    // start the conversion.
    if (uMsg != WM_COMMAND || (id != ID_CONVERT_CHECKED && id != ID_CONVERT_ALL))
        return ProcessProgressMessage(uMsg, wParam, lParam, lResult);
    ConvertTracks();
    lResult = 0;
    return TRUE;
}

void MainLogic::ConvertTracks() {
    HWND window = m_window;
    ConvertTracksCommand command(
        registry_,
        [this, window](const std::vector<PlaylistItemId>& ids) {
            // An empty runner set through SetEncodingRunner turns this step into a no-op.
            if (runEncoding_) runEncoding_(ids, window);
        },
        [window](const std::wstring& text) {
            if (window) SetDlgItemTextW(window, kStatusText, text.c_str());
        });
    command.Run();
}

void MainLogic::OnItemCountChanged(int count) {
    // Zero tracks disables the command and any other count enables it. Only ID_CONVERT_ALL is
    // switched here, not ID_CONVERT_CHECKED.
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_CONVERT_ALL, count != 0, false);
}
