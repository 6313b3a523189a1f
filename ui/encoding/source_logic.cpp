#include "ui/encoding/source_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_update.h"
#include "platform/win_dialog.h"
#include "platform/win_list_view.h"
#include "platform/win_user.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "ui/command_ids.h"
#include "ui/main/c_source_dlg.h"
#include "ui/source_column.h"
#include "ui/track_totals.h"

namespace {

constexpr UINT kSelectedTextId = 413;
constexpr UINT kTotalTextId = 414;

}  // namespace

SourceLogic::SourceLogic(IZoQueryInterface* registry) : registry_(registry) {
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    connections_.emplace_back(playlists->ConnectItemCountChanged(
        [this](std::int32_t count) { OnItemCountChanged(count); }, boost::signals2::at_back));
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    connections_.emplace_back(view->ConnectSelectionChanged([this] { OnSelectionChanged(); }, boost::signals2::at_back));
    view->SetColumns(SourceColumn::TrackListColumns());
}

SourceLogic::~SourceLogic() {
    if (viewHandler_) ComponentAccessor<IZoPlaylistView>(registry_).Get()->Detach();
}

bool SourceLogic::OnWindowChanged(HWND) {
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    if (!m_window) {
        if (viewHandler_) view->Detach();
        viewHandler_ = nullptr;
        return true;
    }
    viewHandler_ = view->Attach(GetDlgItem(m_window, CSourceDlg::kTrackList));
    OnItemCountChanged(ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetItemCount());
    return true;
}

BOOL SourceLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD) {
    if (uMsg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == ID_SELECT_ALL) {
            SelectAll();
        } else if (code == 0 || (code == 1 && lParam == 0)) {
            // Menu items, buttons and accelerators belong to the main window's commands.
            ForwardCommand(id);
        } else {
            return FALSE;
        }
        lResult = 0;
        return TRUE;
    }
    if (viewHandler_) return viewHandler_(hWnd, uMsg, wParam, lParam, lResult, kViewMapId);
    return FALSE;
}

void SourceLogic::OnItemCountChanged(int count) {
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    std::vector<PlaylistItemPtr> items;
    for (int index = 0; index < count; ++index)
        if (PlaylistItemPtr item = playlists->GetItemAt(index, nullptr)) items.push_back(item);
    ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        totalText_, kTotalTextId, L"Total tracks: %d (%s)", count,
        TrackTotals::FormatTotal(TrackTotals::SumSeconds(items)));
    UpdateStatusText();
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_SELECT_ALL, count != 0, false);
}

void SourceLogic::OnSelectionChanged() {
    std::vector<unsigned long> ids;
    ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetSelectedItemIds(ids);
    selectionText_.clear();
    if (!ids.empty()) {
        auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
        std::vector<PlaylistItemPtr> items;
        for (unsigned long id : ids)
            if (PlaylistItemPtr item = playlists->GetItemById(static_cast<PlaylistItemId>(id))) items.push_back(item);
        ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
            selectionText_, kSelectedTextId, L"Selected tracks: %d (%s)", static_cast<int>(ids.size()),
            TrackTotals::FormatTotal(TrackTotals::SumSeconds(items)));
    }
    UpdateStatusText();
}

void SourceLogic::UpdateStatusText() {
    if (!m_window) return;
    statusText_ = TrackTotals::JoinStatus({std::wstring(), selectionText_, totalText_});
    SetDlgItemTextW(m_window, CSourceDlg::kStatusLine, statusText_.c_str());
}

void SourceLogic::SelectAll() {
    if (!m_window) return;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendDlgItemMessageW(m_window, CSourceDlg::kTrackList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(&state));
}

void SourceLogic::ForwardCommand(UINT id) {
    HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->GetMainWindow();
    if (main) PostMessageW(main, WM_COMMAND, id, 0);
}
