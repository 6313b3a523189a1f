/*
 * Drives the panel that lists the tracks to encode: window messages and signals come in; texts,
 * list states and commands go out. The constructor subscribes to the playlist, view, destination,
 * queue and preset signals, which keep a running duration and the cached status texts current even
 * without a window. OnWindowChanged binds to a window when it comes and lets go when it leaves,
 * filling the controls from the current state. Select All and Hide/Show are handled here, other
 * commands are posted to the main window. Edits started from the settings rows come back as
 * signals, and those rewrite the rows.
 */
#include "ui/encoding/source_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_update.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/current_app_module.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "platform/window_geometry.h"
#include "playlist/i_zo_encoding_destination.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "playlist/i_zo_encoding_out_files.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "ui/dialogs/c_out_files_pattern_dlg.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/encoding/settings_dialogs.h"
#include "ui/encoding/source_column.h"
#include "ui/encoding/source_settings_texts.h"
#include "ui/encoding/track_list_key_filter.h"
#include "ui/encoding/track_totals.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/skin_manager.h"
#include "ui/track_list/destination_logic.h"
#include "ui/track_list/playing_item_marker.h"
#include "ui/track_list/zo_playlist_view_encoding_mark.h"

#include <algorithm>

namespace {

constexpr UINT kSelectedTextId = 413;
constexpr UINT kTotalTextId = 414;
constexpr UINT kShowTextId = 411;
constexpr UINT kHideTextId = 412;
constexpr wchar_t kEncodedBy[] = L"Reelsmith";
constexpr int kSettingsNamePadding = 16;

// Climbs only through WS_CHILD windows. GetParent of a popup answers its owner, so without the
// style test a dialog owned by the main window would count as part of that window and its keys
// would pass for the panel's.
HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) && GetParent(window))
        window = GetParent(window);
    return window;
}

// GetWindowRect answers screen coordinates, while SetWindowPos takes a child's position in its
// parent's client area. The two points mapped here are the rectangle's top left and bottom right
// corners.
RECT RectInPanel(HWND panel, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Moves the control so that its bottom is y, or (resize) stretches its bottom to y; answers its
// new top.
int PlaceControl(HWND panel, int id, int y, bool move) {
    HWND control = GetDlgItem(panel, id);
    // A missing control takes up no height: the next one in the chain is placed at the same y.
    if (!control) return y;
    RECT r = RectInPanel(panel, control);
    if (move) {
        // The top has to move before the bottom is overwritten, as the shift is taken from the old
        // bottom: a control from 20 to 40 with y = 100 shifts by 60 and ends at 80 to 100.
        r.top += y - r.bottom;
        r.bottom = y;
    } else {
        r.bottom = y;
    }
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return r.top;
}

}  // namespace

SourceLogic::SourceLogic(IZoQueryInterface* registry) : registry_(registry) {
    // loop_ is set only when the accelerator table loads and the thread has a message loop.
    // Otherwise it stays null, and the destructor has no filter to remove.
    if (LoadAccelerators(kAcceleratorTable))
        if (CAppModule* module = GetAppModule())
            if ((loop_ = module->GetMessageLoop())) loop_->AddMessageFilter(this);

    // The view first: it follows the manager's signals before the panel does, so that the row of
    // an added item is there when the panel's change of it reaches the view.
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    // The lambdas capture this without owning it. That holds because connections_ keeps scoped
    // connections, which are cut when the vector is cleared.
    connections_.emplace_back(playlists->ConnectItemAdded(
        [this](const ItemAddedData* added) { OnItemAdded(added); }, boost::signals2::at_back));
    connections_.emplace_back(playlists->ConnectItemCountChanged(
        [this](std::int32_t count) { OnItemCountChanged(count); }, boost::signals2::at_back));
    // The total duration follows each track as it comes, changes and goes.
    connections_.emplace_back(playlists->ConnectItemRemoved(
        [this](PlaylistItemId id) { duration_.Remove(id); }, boost::signals2::at_back));
    connections_.emplace_back(playlists->ConnectItemChanged(
        [this](const PlaylistItemPtr& item, PlaylistItemId id) { duration_.Set(id, item); },
        boost::signals2::at_back));
    connections_.emplace_back(
        playlists->ConnectItemsCleared([this] { duration_.Clear(); }, boost::signals2::at_back));
    connections_.emplace_back(playlists->ConnectActivePlaylistChanged([this] { CountDurations(); },
                                                                      boost::signals2::at_back));
    // Tracks already in the playlist raised their signals before the connections above existed, so
    // they are counted here once.
    CountDurations();
    connections_.emplace_back(ComponentAccessor<IZoPlaylistFill>(registry_).Get()->ConnectBulkAdd(
        [this](const bool& on) { OnBulkAdd(on); }, boost::signals2::at_back));
    connections_.emplace_back(
        view->ConnectSelectionChanged([this] { OnSelectionChanged(); }, boost::signals2::at_back));
    view->SetColumns(
        SourceColumn::TrackListColumns(*ComponentAccessor<IZoMultiLanguage>(registry_).Get()));

    auto destination = ComponentAccessor<IZoEncodingDestination>(registry_).Get();
    // Either of the two folder signals rewrites the whole Destination row, since its text depends
    // on the folder type and the folder together.
    connections_.emplace_back(destination->ConnectFolderTypeChanged(
        [this](const DestinationFolderType&) { OnDestinationChanged(); }));
    connections_.emplace_back(
        destination->ConnectFolderChanged([this](const std::wstring&) { OnDestinationChanged(); }));
    connections_.emplace_back(destination->ConnectIfExistChanged(
        [this](const DestinationIfExist& value) { OnIfExistChanged(value); }));
    connections_.emplace_back(
        ComponentAccessor<IZoEncodingOutFiles>(registry_).Get()->ConnectPatternChanged(
            [this](const std::wstring& pattern) { OnPatternChanged(pattern); }));
    auto queue = ComponentAccessor<IZoEncodingMgr>(registry_).Get();
    connections_.emplace_back(queue->ConnectStarted([this] { OnEncodingStarted(); }));
    connections_.emplace_back(
        queue->ConnectFinished([this](const bool&) { OnEncodingFinished(); }));
    connections_.emplace_back(
        queue->ConnectTrackStarted([this](const std::shared_ptr<PlaylistItem>&,
                                          const unsigned long& id) { OnTrackStarted(id); }));
    connections_.emplace_back(
        ComponentAccessor<IZoRsPresets>(registry_).Get()->ConnectCurrentPresetChanged(
            [this] { OnCurrentPresetChanged(); }, boost::signals2::at_back));
}

SourceLogic::~SourceLogic() {
    // The signals are cut first, so that none of them can call into the panel while the marks and
    // the view are being taken down.
    connections_.clear();
    encodingMark_.reset();
    playingMarker_.reset();
    // viewHandler_ is empty when no window was attached or when OnWindowChanged has already
    // detached the view, so this does not detach it a second time.
    if (viewHandler_) ComponentAccessor<IZoPlaylistView>(registry_).Get()->Detach();
    // The loop may have ended first: then it is no longer the thread's loop and has no filters.
    CAppModule* module = GetAppModule();
    if (loop_ && module && module->GetMessageLoop() == loop_) loop_->RemoveMessageFilter(this);
}

// Returning FALSE lets the message go on to the window it was meant for. Messages other than key
// presses skip both key tests and go straight to the accelerator handling.
BOOL SourceLogic::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_window) return FALSE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        // Delete and Ctrl+A typed into a text field edit that text; keys of another window (the
        // log window, a dialog) are not the track list's either.
        if (!IsKeyForTrackList(msg->hwnd)) return FALSE;
        if (msg->hwnd && TopLevelOf(msg->hwnd) != TopLevelOf(m_window)) return FALSE;
    }
    return ZoLogicAccel<SourceLogic>::PreTranslateMessage(msg);
}

bool SourceLogic::OnWindowChanged(HWND) {
    auto view = ComponentAccessor<IZoPlaylistView>(registry_).Get();
    // m_window already holds the new window here, null once it has gone. The marks go before the
    // view lets go of the list they were made for, and trackList_ is cleared so that a later
    // signal, such as a track start, finds no list to act on.
    if (!m_window) {
        playingMarker_.reset();
        encodingMark_.reset();
        if (viewHandler_) view->Detach();
        viewHandler_ = nullptr;
        trackList_ = nullptr;
        return true;
    }
    menuImages_.LoadImages(kContextMenuImages);
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->HookWindow(m_window);
    trackList_ = GetDlgItem(m_window, CSourceDlg::kTrackList);
    viewHandler_ = view->Attach(trackList_);
    encodingMark_.reset();
    playingMarker_.reset();
    if (trackList_) playingMarker_ = std::make_unique<PlayingItemMarker>(trackList_, registry_);
    // The signals report changes, not the present state, so the handlers are called by hand here.
    // They set the Select All state and both parts of the status line for a playlist that was
    // filled before this window came.
    OnItemCountChanged(ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetItemCount());
    OnSelectionChanged();
    FillSettingsList();
    ApplySettingsListVisibility();
    return true;
}

BOOL SourceLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& lResult, DWORD) {
    // Context menu requests, commands and size changes are settled in their own blocks and return
    // there, handled or not, so the view's handler at the end does not see them. A notification
    // reaches it unless it is the activation of a settings row.
    if (uMsg == WM_CONTEXTMENU) {
        if (!trackList_ || reinterpret_cast<HWND>(wParam) != trackList_) return FALSE;
        // The signed macros matter: a monitor left of or above the primary one has negative
        // coordinates, and a request from the keyboard carries -1, -1.
        OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        // Menu items and button clicks come with code 0, accelerators with code 1 and no control
        // handle in lParam. Code 1 with a handle is a control's own notification and must not be
        // forwarded as a command.
        const UINT code = HIWORD(wParam);
        if (id == ID_SELECT_ALL) {
            SelectAll();
        } else if (id == CSourceDlg::kHideButton) {
            ToggleSettingsList();
        } else if (code == 0 || (code == 1 && lParam == 0)) {
            // Menu items, buttons and accelerators belong to the main window's commands.
            ForwardCommand(id);
        } else {
            return FALSE;
        }
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_SIZE) {
        // The answer is FALSE although the columns are fitted, so that other handling of the new
        // size still takes place.
        FitSettingsColumns();
        return FALSE;
    }
    if (uMsg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == CSourceDlg::kSettingsList && header->code == LVN_ITEMACTIVATE) {
            OnSettingsItemActivate(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
            lResult = 0;
            return TRUE;
        }
    }
    if (viewHandler_) return viewHandler_(hWnd, uMsg, wParam, lParam, lResult, kViewMapId);
    return FALSE;
}

void SourceLogic::OnItemAdded(const ItemAddedData* added) {
    if (!added || !added->item) return;
    // The tag is written into the item itself, before the notice below goes out, so that whoever
    // reads the item on that notice finds it there.
    added->item->meta.Set(MetaType::EncodedBy, kEncodedBy);
    // Its change notice also counts its duration.
    ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->NotifyItemChanged(added->itemId);
}

void SourceLogic::OnItemCountChanged(int count) {
    // The command state is set ahead of the bulk-add test, so Select All follows the count during
    // a bulk add too; just the texts wait.
    ComponentAccessor<IZoUiUpdate>(registry_).Get()->Enable(ID_SELECT_ALL, count != 0, false);
    // A bulk add shows its count once, when it ends.
    if (bulkAdd_) return;
    UpdateTotalText();
    UpdateStatusText();
}

void SourceLogic::OnSelectionChanged() {
    UpdateSelectionText();
    UpdateStatusText();
}

void SourceLogic::OnBulkAdd(bool on) {
    bulkAdd_ = on;
    if (on) return;
    UpdateTotalText();
    UpdateStatusText();
}

void SourceLogic::CountDurations() {
    // The old playlist's entries have to go first: they are kept by item id, and an id that the
    // new playlist lacks would stay in the sum.
    duration_.Clear();
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
    const std::int32_t count = playlists->GetItemCount();
    for (std::int32_t index = 0; index < count; ++index) {
        PlaylistItemId id = 0;
        if (PlaylistItemPtr item = playlists->GetItemAt(index, &id)) duration_.Set(id, item);
    }
}

// The count comes from the manager and the duration from the running total, so no track is read
// here. The arguments follow the order of the placeholders, count first and then the formatted
// time, and a translated text has to keep that order.
void SourceLogic::UpdateTotalText() {
    ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        totalText_, kTotalTextId, L"Total tracks: %d (%s)",
        ComponentAccessor<IZoPlaylistMgr>(registry_).Get()->GetItemCount(),
        TrackTotals::FormatTotal(duration_.Seconds()));
}

void SourceLogic::UpdateSelectionText() {
    // Unlike the total, the selection is summed anew at each change. The count is the number of
    // selected ids, while the duration covers the items the manager still finds: with 3 ids and
    // one item gone, the text says 3 and the time is that of two.
    std::vector<unsigned long> ids;
    ComponentAccessor<IZoPlaylistView>(registry_).Get()->GetSelectedItemIds(ids);
    selectionText_.clear();
    if (!ids.empty()) {
        auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_).Get();
        std::vector<PlaylistItemPtr> items;
        for (unsigned long id : ids)
            if (PlaylistItemPtr item = playlists->GetItemById(static_cast<PlaylistItemId>(id)))
                items.push_back(item);
        ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
            selectionText_, kSelectedTextId, L"Selected tracks: %d (%s)",
            static_cast<int>(ids.size()), TrackTotals::FormatTotal(TrackTotals::SumSeconds(items)));
    }
}

void SourceLogic::UpdateStatusText() {
    // Without a window the cached parts are still kept by the callers; OnWindowChanged brings them
    // to the line later.
    if (!m_window) return;
    statusText_ = TrackTotals::JoinStatus({std::wstring(), selectionText_, totalText_});
    SetDlgItemTextW(m_window, CSourceDlg::kStatusLine, statusText_.c_str());
}

void SourceLogic::SelectAll() {
    if (!trackList_) return;
    // An item index of -1 applies the state to all rows at once. The mask limits the change to the
    // selected bit, so the focused row stays as it is.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(trackList_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
}

// Posted, not sent: the command runs after the current message has been dealt with, for instance
// once the context menu is closed and destroyed. With code 0 and no handle it looks like a menu
// command to the main window.
void SourceLogic::ForwardCommand(UINT id) {
    HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->GetMainWindow();
    if (main) PostMessageW(main, WM_COMMAND, id, 0);
}

void SourceLogic::OnContextMenu(int x, int y) {
    // The keyboard (Shift+F10 or the menu key) asks for the menu with -1, -1 instead of a
    // position. The menu then opens at the mouse cursor.
    if (x == -1 && y == -1) {
        POINT cursor{};
        GetCursorPos(&cursor);
        x = static_cast<int>(cursor.x);
        y = static_cast<int>(cursor.y);
    }
    HMENU menu = LoadMenuW(GetResourceInstance(), MAKEINTRESOURCEW(kContextMenu));
    if (!menu) return;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        // "Play" is what a double click does: the default item.
        MENUITEMINFOW play;
        play.fMask = MIIM_STATE;
        // The state is read before it is written, so that the default bit is added to the item's
        // other state bits and does not replace them.
        GetMenuItemInfoW(popup, 0, TRUE, &play);
        play.fState |= MFS_DEFAULT;
        SetMenuItemInfoW(popup, 0, TRUE, &play);
        for (int i = 0, count = GetMenuItemCount(popup); i < count; ++i) {
            MENUITEMINFOW image;
            image.fMask = MIIM_BITMAP;
            // An item whose command has no image gives a null bitmap and is left as it was loaded.
            image.hbmpItem = menuImages_.GetCommandImage(GetMenuItemID(popup, i));
            if (image.hbmpItem) SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &image);
        }
        // The panel window is hooked by the command states, which bring the items up to date.
        const auto chosen = static_cast<UINT>(
            TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, m_window, nullptr));
        // TPM_RETURNCMD makes the menu answer the chosen id instead of sending a command, and 0
        // when it is dismissed. Select All goes back to this panel, where ProcessWindowMessage
        // runs it on the list; the rest goes to the main window.
        if (chosen == ID_SELECT_ALL) PostMessageW(m_window, WM_COMMAND, ID_SELECT_ALL, 0);
        else if (chosen != 0) ForwardCommand(chosen);
    }
    // Destroying the loaded menu destroys its popup as well, so the popup needs no call of its
    // own.
    DestroyMenu(menu);
}

void SourceLogic::FillSettingsList() {
    HWND list = GetDlgItem(m_window, CSourceDlg::kSettingsList);
    if (!list) return;
    const DWORD styles = LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // The columns are made once: if column 0 already has a width, the loop starts at 2 and does
    // nothing. The width of 10 is provisional, as FitSettingsColumns sets both widths below.
    for (int column = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) > 0 ? 2 : 0; column < 2;
         ++column) {
        LVCOLUMNW c;
        c.mask = LVCF_WIDTH;
        c.cx = 10;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&c));
    }
    const SourceSettingsTexts texts(registry_);
    for (int row = 0; row < SourceSettingsTexts::RowCount; ++row) {
        std::wstring name = texts.RowName(static_cast<SourceSettingsTexts::Row>(row));
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = name.data();
        // The offset of 1 keeps item data 0 free to mean no row: OnSettingsItemActivate takes the
        // 1 off again, and 0 would give -1, which matches no case there.
        item.lParam = row + 1;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    FitSettingsColumns();
    // The values go in after the rows, because setting a subitem's text needs an existing item.
    // The signal handlers are reused, so a row reads the same at the start as after a change.
    OnDestinationChanged();
    OnIfExistChanged(ComponentAccessor<IZoEncodingDestination>(registry_).Get()->GetIfExist());
    SetSettingValue(SourceSettingsTexts::FilenameTemplate, texts.PatternValue());
    OnCurrentPresetChanged();
}

void SourceLogic::FitSettingsColumns() {
    HWND list = m_window ? GetDlgItem(m_window, CSourceDlg::kSettingsList) : nullptr;
    if (!list) return;
    // The names as wide as the widest of them, the values the rest of the list.
    int nameWidth = 0;
    if (HDC dc = GetDC(list)) {
        const SourceSettingsTexts texts(registry_);
        for (int row = 0; row < SourceSettingsTexts::RowCount; ++row) {
            const std::wstring name = texts.RowName(static_cast<SourceSettingsTexts::Row>(row));
            SIZE extent{};
            if (GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent))
                nameWidth = std::max(nameWidth, static_cast<int>(extent.cx));
        }
        ReleaseDC(list, dc);
    }
    RECT client{};
    GetClientRect(list, &client);
    const int width = static_cast<int>(client.right - client.left);
    // The name column takes at most half of the list. With a widest name of 90 and a list 400
    // wide, it gets 90 + 16 = 106 and the values 294; in a list 180 wide the cap of 90 holds and
    // the values get 90.
    nameWidth = std::min(nameWidth + kSettingsNamePadding, width / 2);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, nameWidth);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, std::max(0, width - nameWidth));
}

void SourceLogic::SetSettingValue(int row, const std::wstring& text) {
    if (!m_window) return;
    // pszText is a pointer to non-const text, hence the copy. It has to live until the message
    // returns, which it does, as the message is sent and not posted.
    std::wstring value = text;
    LVITEMW item;
    item.iSubItem = 1;
    item.pszText = value.data();
    SendDlgItemMessageW(m_window, CSourceDlg::kSettingsList, LVM_SETITEMTEXTW,
                        static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SourceLogic::OnDestinationChanged() {
    if (!m_window) return;
    SetSettingValue(SourceSettingsTexts::Destination,
                    SourceSettingsTexts(registry_).DestinationValue());
}

// Needs no window test of its own, as SetSettingValue drops the text when there is no window.
// FillSettingsList reads the rule again for the next one.
void SourceLogic::OnIfExistChanged(int value) {
    SetSettingValue(SourceSettingsTexts::ExistingFiles,
                    SourceSettingsTexts(registry_).IfExistValue(value));
}

void SourceLogic::OnPatternChanged(const std::wstring& pattern) {
    if (!m_window) return;
    SetSettingValue(SourceSettingsTexts::FilenameTemplate, pattern);
}

void SourceLogic::OnCurrentPresetChanged() {
    SetSettingValue(SourceSettingsTexts::Format, SourceSettingsTexts(registry_).FormatValue());
}

void SourceLogic::OnSettingsItemActivate(int row) {
    if (!m_window) return;
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A row the list does not have, such as the -1 of an activation beside the items, makes this
    // fail and nothing is opened.
    if (!SendDlgItemMessageW(m_window, CSourceDlg::kSettingsList, LVM_GETITEMW, 0,
                             reinterpret_cast<LPARAM>(&item)))
        return;
    // No case writes a new value into its row. What the user changes comes back through the
    // destination, pattern or preset signal, so a change made elsewhere in the program shows in
    // the same way.
    switch (item.lParam - 1) {
    case SourceSettingsTexts::Destination:
    case SourceSettingsTexts::ExistingFiles: {
        // A logic of its own for each run; it goes when the dialog does.
        const std::shared_ptr<DestinationLogic> logic = DestinationLogic::Create(registry_);
        IZoUiMgr* skin = GetSkinManager(registry_);
        if (item.lParam - 1 == SourceSettingsTexts::Destination)
            RunDestinationDialog(logic.get(), m_window, skin);
        else RunIfExistDialog(logic.get(), m_window, skin);
        break;
    }
    case SourceSettingsTexts::FilenameTemplate:
        RunOutFilesPatternDialog(registry_, GetActiveWindow());
        break;
    case SourceSettingsTexts::Format:
        ComponentAccessor<IZoRsPresets>(registry_).Get()->ShowPresetMenu(m_window);
        break;
    default: break;
    }
}

void SourceLogic::OnEncodingStarted() {
    // The playing marker is released before the encoding mark is made, so the two do not work on
    // the same list together. OnEncodingFinished swaps them back in the same order.
    playingMarker_.reset();
    encodingMark_.reset();
    if (trackList_)
        encodingMark_ = std::make_unique<ZoPlaylistViewEncodingMark>(trackList_, registry_);
}

void SourceLogic::OnEncodingFinished() {
    encodingMark_.reset();
    playingMarker_.reset();
    if (trackList_) playingMarker_ = std::make_unique<PlayingItemMarker>(trackList_, registry_);
}

void SourceLogic::OnTrackStarted(unsigned long id) {
    if (!trackList_) return;
    // Looks for the row whose item data is the track's id, from the top of the list. A track that
    // is not in the shown list gives -1 and the list does not scroll; a partly visible row is
    // scrolled fully into view.
    LVFINDINFOW find;
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(id);
    const auto row = static_cast<int>(SendMessageW(
        trackList_, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    if (row >= 0) SendMessageW(trackList_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void SourceLogic::ToggleSettingsList() {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    // Reads with the same default of 1 as ApplySettingsListVisibility, so the first click without
    // a stored value writes 0 and hides the list. The new state reaches that method through the
    // setting, which must therefore be written first.
    settings->WriteInt(kShowListSetting, settings->ReadInt(kShowListSetting, 1) == 0 ? 1 : 0);
    ApplySettingsListVisibility();
}

void SourceLogic::ApplySettingsListVisibility() {
    if (!m_window) return;
    HWND list = GetDlgItem(m_window, CSourceDlg::kSettingsList);
    if (!list) return;
    const bool shown = ComponentAccessor<IZoProgramSettings>(registry_).Get()->ReadInt(
                           kShowListSetting, 1) != 0;
    // The list is hidden but not moved here, so its rectangle serves as the fixed reference for
    // both states, also while it is hidden.
    const RECT r = RectInPanel(m_window, list);
    const int y = static_cast<int>(shown ? r.top : r.bottom);
    ShowWindow(list, shown ? SW_SHOW : SW_HIDE);
    std::wstring button;
    ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        button, shown ? kHideTextId : kShowTextId, shown ? L"Hide" : L"Show");
    SetDlgItemTextW(m_window, CSourceDlg::kHideButton, button.c_str());

    PlaceControl(m_window, CSourceDlg::kSettingsTitle, y, true);
    const int buttonTop = PlaceControl(m_window, CSourceDlg::kHideButton, y, true);
    const int statusTop = PlaceControl(m_window, CSourceDlg::kStatusLine, buttonTop, true);
    PlaceControl(m_window, CSourceDlg::kTrackList, statusTop, false);
    // Sent after the moves, so that the receiver finds the controls in their new places.
    SendMessageW(m_window, WM_APP_REINIT_RESIZE, 0, 0);
}
