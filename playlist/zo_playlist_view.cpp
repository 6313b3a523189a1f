/*
 * Mirrors the active playlist into a list-view control that an owner window lends through Attach
 * and takes back through Detach. Playlist signals flow in and become row inserts, deletes and text
 * updates; each row carries its item id, which later signals use to find it. Going the other way,
 * the control's selection and focus notifications are merged into one posted message, whose
 * handler copies the result into state_ and then raises the change signals. Queries read state_
 * rather than the control, so selection and focus can be answered while nothing is attached. The
 * owner must pass its messages to the handler Attach returns, or this reverse path stays silent.
 */
#include "playlist/zo_playlist_view.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/win_list_view.h"
#include "platform/win_window.h"
#include "player/i_zo_playback.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/i_zo_playlist_item_meta.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/playlist_item.h"
#include "playlist/view_row_removal.h"

namespace {

constexpr char kUseKey[] = "ZoPlaylistView";
constexpr int kTrackNumber = 8;

// The first range includes kTrackNumber (8), so the "#" column is right-aligned, while 13 lies
// between the ranges and stays left-aligned.
bool IsRightAligned(int metaType) {
    return (metaType >= 8 && metaType <= 12) || (metaType >= 1001 && metaType <= 1003) ||
           (metaType >= 1009 && metaType <= 1013) || (metaType >= 1018 && metaType <= 1022) || metaType == 1026;
}

// Compares just the identifying field that each kind of column uses: two meta columns with the
// same type and width are equal even if their unused callback pointers differ. Order matters,
// since position decides the column's place in the control.
bool ColumnsEqual(const std::vector<IZoPlaylistView::ColumnInfo>& a,
                  const std::vector<IZoPlaylistView::ColumnInfo>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].width != b[i].width || a[i].isMeta != b[i].isMeta) return false;
        if (a[i].isMeta ? a[i].metaType != b[i].metaType : a[i].callback != b[i].callback) return false;
    }
    return true;
}

}  // namespace

ZoPlaylistView::ZoPlaylistView(IZoQueryInterface* registry)
    : registry_(registry), list_(this, 0), state_(registry) {
    // One default column, so the list has something to show when the owner attaches a control
    // without calling SetColumns first.
    columns_.push_back({180, true, 0, nullptr});
    auto at = boost::signals2::at_back;
    auto fill = ComponentAccessor<IZoPlaylistFill>(registry_, kUseKey).Get();
    // The subscriptions start before any control is attached, so every handler has to cope with a
    // detached view.
    connections_.emplace_back(fill->ConnectBulkAdd([this](bool on) { OnBulkAdd(on); }, at));
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    connections_.emplace_back(mgr->ConnectItemAdded([this](const ItemAddedData* d) { OnItemAdded(d); }, at));
    connections_.emplace_back(mgr->ConnectItemRemoved([this](PlaylistItemId id) { OnItemRemoved(id); }, at));
    connections_.emplace_back(mgr->ConnectItemChanged(
        [this](const PlaylistItemPtr& item, PlaylistItemId id) { OnItemChanged(item, id); }, at));
    connections_.emplace_back(mgr->ConnectItemsCleared([this] { OnItemsCleared(); }, at));
    connections_.emplace_back(mgr->ConnectActivePlaylistChanged([this] { OnActivePlaylistChanged(); }, at));
}

ZoPlaylistView::~ZoPlaylistView() {
    // The slots capture this, so they go before the rest of the object is torn down.
    connections_.clear();
    // Column widths are not saved on this path; Detach is what saves them.
    if (Attached()) list_.UnsubclassWindow();
}

void ZoPlaylistView::SetOptions(const ViewOptions& options) {
    // Only the group view uses the options; the plain view shows the owner's columns.
    if (options.mask & OptionGroupPattern) options_.groupPattern = options.groupPattern;
    if (options.mask & OptionPatternColumn) options_.patternColumn = options.patternColumn;
    if (options.mask & OptionGroupColumns) options_.groupColumns = options.groupColumns;
    if (options.mask & OptionPatternColumnIndex) options_.patternColumnIndex = options.patternColumnIndex;
}

// The caller fills in options.mask beforehand to say which fields it wants; fields outside the
// mask keep their values.
void ZoPlaylistView::GetOptions(ViewOptions& options) {
    if (options.mask & OptionGroupPattern) options.groupPattern = options_.groupPattern;
    if (options.mask & OptionPatternColumn) options.patternColumn = options_.patternColumn;
    if (options.mask & OptionGroupColumns) options.groupColumns = options_.groupColumns;
    if (options.mask & OptionPatternColumnIndex) options.patternColumnIndex = options_.patternColumnIndex;
}

// BuildColumns runs from Attach, so a control already on show keeps its old columns until it is
// detached and attached again.
void ZoPlaylistView::SetColumns(const std::vector<ColumnInfo>& columns) {
    // They take effect at the next build of the columns.
    if (!ColumnsEqual(columns, columns_)) columns_ = columns;
}

void ZoPlaylistView::GetColumns(std::vector<ColumnInfo>& columns) {
    columns = columns_;
}

void ZoPlaylistView::SetGroupView(bool group) {
    groupView_ = group;
}

// Returns an empty handler if a control is already attached or subclassing fails. The order
// matters: columns must exist before their saved state can be restored, and rows come last because
// their cells are written column by column.
IZoPlaylistView::MessageHandler ZoPlaylistView::Attach(HWND listView) {
    if (Attached() || !list_.SubclassWindow(listView)) return {};
    // An update message posted to an earlier control may never have arrived; a flag left set would
    // make OnItemChangedNotify drop every later change.
    updatePending_ = false;
    BuildColumns();
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get()->RestoreControlState(
        listView, ControlStateListViewColumns);
    RebuildRows();
    // The handler captures this, so the owner must not call it after the view is destroyed.
    return [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
        return ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    };
}

// The column state is saved while the handle is still held. state_ is left alone, so a later
// Attach can select and focus the same rows again.
void ZoPlaylistView::Detach() {
    if (!Attached()) return;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get()->SaveControlState(
        list_.m_hWnd, ControlStateListViewColumns);
    // If unsubclassing fails, the handle is dropped by hand so that the view no longer refers to
    // the control.
    if (!list_.UnsubclassWindow()) list_.m_hWnd = nullptr;
}

unsigned long ZoPlaylistView::GetFocusedItemId() {
    return state_.GetFocusedItemId();
}

boost::signals2::connection ZoPlaylistView::ConnectFocusChanged(const ChangeSignal::slot_type& slot,
                                                                boost::signals2::connect_position position) {
    return focusChanged_.connect(slot, position);
}

// Turns stored row numbers into ids through the playlist manager, not the control. A row without
// an item is skipped, so the result can be shorter than GetSelectedCount says.
void ZoPlaylistView::GetSelectedItemIds(std::vector<unsigned long>& ids) {
    ids.clear();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    for (std::int32_t row : state_.GetSelectedRows()) {
        PlaylistItemId id = 0;
        if (mgr->GetItemAt(row, &id)) ids.push_back(id);
    }
}

int ZoPlaylistView::GetSelectedCount() {
    return static_cast<int>(state_.GetSelectedRows().size());
}

boost::signals2::connection ZoPlaylistView::ConnectSelectionChanged(const ChangeSignal::slot_type& slot,
                                                                    boost::signals2::connect_position position) {
    return selectionChanged_.connect(slot, position);
}

// Serves two message maps: map 0 carries messages sent to the control itself, including the posted
// update, while kNotifyMapId carries the WM_NOTIFY messages that the control sends to its parent.
BOOL ZoPlaylistView::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result, DWORD mapId) {
    if (mapId == 0 && msg == kSelectionUpdateMessage) {
        OnSelectionUpdate();
        result = 0;
        return TRUE;
    }
    if (mapId == kNotifyMapId && msg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The parent receives notifications from its other child controls too; those must not
        // touch this list's state.
        if (header->hwndFrom != list_.m_hWnd || !Attached()) return FALSE;
        if (header->code == LVN_ITEMCHANGED) OnItemChangedNotify(lParam);
        if (header->code == NM_DBLCLK) OnDoubleClick();
    }
    // The owner's own handling of the notifications goes on.
    return FALSE;
}

void ZoPlaylistView::SetRedraw(bool on) {
    if (Attached()) SendMessageW(list_.m_hWnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void ZoPlaylistView::BuildColumns() {
    HWND list = list_.m_hWnd;
    auto meta = ComponentAccessor<IZoPlaylistItemMeta>(registry_, kUseKey).Get();
    // Widths the owner leaves alone (-1) keep what the control had in that place.
    std::vector<int> oldWidths;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    (void)header;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        oldWidths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)));
    // Deletes the first column until the control reports none left. The widths were read above
    // because they are lost here.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    // Entry i describes subitem i of the control, which SetCellTexts relies on. Being a separate
    // copy, it keeps matching the columns on show after SetColumns has replaced columns_.
    descriptors_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& column = columns_[i];
        std::wstring title;
        int format = LVCFMT_LEFT;
        ColumnDescriptor descriptor;
        if (column.isMeta) {
            descriptor.metaType = column.metaType;
            if (column.metaType == kTrackNumber) title = L"#";
            else meta->GetTagInfo(column.metaType, title, nullptr);
            format = IsRightAligned(column.metaType) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        } else {
            descriptor.isMeta = false;
            descriptor.callback = column.callback;
            if (column.callback) {
                column.callback->GetTitle(title);
                format = column.callback->GetFormat();
            } else {
                format = 0;
            }
        }
        descriptors_.push_back(descriptor);
        LVCOLUMNW lv;
        lv.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        lv.fmt = format;
        lv.pszText = title.data();
        // A width of 180 is used as it stands. With -1, an old width of 240 in this place is kept,
        // and an old width of 0 gives 100.
        lv.cx = column.width != -1 ? column.width : (oldWidths[i] > 0 ? oldWidths[i] : 100);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&lv));
    }
}

void ZoPlaylistView::SetCellTexts(const std::shared_ptr<PlaylistItem>& item, int row) {
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        const ColumnDescriptor& descriptor = descriptors_[i];
        // Starts empty for each column, so a column with no source writes a blank cell instead of
        // the previous column's text.
        std::wstring text;
        if (descriptor.isMeta) item->GetFirstMeta(static_cast<MetaType>(descriptor.metaType), text);
        else if (descriptor.callback) descriptor.callback->GetText(text, item);
        LVITEMW lv;
        lv.mask = LVIF_TEXT;
        lv.iItem = row;
        lv.iSubItem = static_cast<int>(i);
        lv.pszText = text.data();
        SendMessageW(list_.m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
    }
}

// Inserts a blank row, then fills its cells. The id goes into lParam, the key by which FindRow
// finds the row again.
void ZoPlaylistView::InsertRow(const std::shared_ptr<PlaylistItem>& item, unsigned long id, int row) {
    LVITEMW lv;
    lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    lv.iItem = row;
    wchar_t empty[] = L"";
    lv.pszText = empty;
    lv.iImage = -1;
    lv.lParam = static_cast<LPARAM>(id);
    auto actual = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
    // The control returns the index it really used, which can differ from the one requested: an
    // index past the end becomes the last row. The texts must go to that index; a negative one
    // means nothing was inserted.
    if (actual < 0) return;
    SetCellTexts(item, actual);
}

void ZoPlaylistView::RebuildRows() {
    SetRedraw(false);
    // While set, OnItemsCleared empties the control but spares state_, and OnItemChangedNotify
    // ignores what the refill causes. Without it, the rebuild would wipe the very selection and
    // focus it restores below.
    filling_ = true;
    OnItemsCleared();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    std::int32_t count = mgr->GetItemCount();
    for (std::int32_t i = 0; i < count; ++i) {
        PlaylistItemId id = 0;
        PlaylistItemPtr item = mgr->GetItemAt(i, &id);
        if (item) InsertRow(item, id, i);
    }
    // A local copy, set to -1 once the focus has been placed. With rows 1 and 3 selected and focus
    // on 3, the loop gives row 3 both states and the block after it is skipped; with focus on 5,
    // that block focuses row 5 without selecting it.
    std::int32_t focused = state_.GetFocusedRow();
    for (std::int32_t row : state_.GetSelectedRows()) {
        LVITEMW lv;
        lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        lv.state = row == focused ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        if (row == focused) focused = -1;
        SendMessageW(list_.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&lv));
    }
    if (focused != -1) {
        LVITEMW lv;
        lv.stateMask = LVIS_FOCUSED;
        lv.state = LVIS_FOCUSED;
        SendMessageW(list_.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&lv));
    }
    filling_ = false;
    SetRedraw(true);
}

// Searches from the top, since a start of -1 includes row 0. Gives -1 when no row carries the id.
int ZoPlaylistView::FindRow(unsigned long id) {
    LVFINDINFOW find;
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(id);
    return static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

void ZoPlaylistView::OnItemAdded(const ItemAddedData* data) {
    if (!Attached() || !data) return;
    // An item added after the one in row 4 goes to row 5. An afterItemId of 0, or one that has no
    // row, puts it at the top.
    int row = 0;
    if (data->afterItemId != 0) {
        int after = FindRow(data->afterItemId);
        row = after < 0 ? 0 : after + 1;
    }
    InsertRow(data->item, data->itemId, row);
}

void ZoPlaylistView::OnItemRemoved(unsigned long id) {
    if (!Attached()) return;
    int row = FindRow(id);
    if (row < 0) return;
    SendMessageW(list_.m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    // The delete's notifications can do no more than post an update, so state_ still has the row
    // numbers from before the removal, which FollowRowRemoval adjusts in this copy.
    ZoPlaylistViewState::State stored{state_.GetSelectedRows(), state_.GetFocusedRow()};
    ViewRowRemovalResult result = FollowRowRemoval(stored, row);
    state_.GetSelectedRows() = std::move(stored.selectedRows);
    state_.GetFocusedRow() = stored.focusedRow;
    // Both values are stored before either signal fires, so a listener that reads selection and
    // focus sees them in step.
    if (result.selectionChanged) selectionChanged_();
    if (result.focusChanged) focusChanged_();
}

void ZoPlaylistView::OnItemChanged(const std::shared_ptr<PlaylistItem>& item, unsigned long id) {
    if (!Attached() || !item) return;
    int row = FindRow(id);
    if (row >= 0) SetCellTexts(item, row);
}

// Also the first step of RebuildRows, where filling_ ends it early. Otherwise the stored state is
// reset even when detached, and each signal fires only if its value really changed.
void ZoPlaylistView::OnItemsCleared() {
    if (Attached()) SendMessageW(list_.m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    if (filling_) return;
    if (!state_.GetSelectedRows().empty()) {
        state_.GetSelectedRows().clear();
        selectionChanged_();
    }
    if (state_.GetFocusedRow() != -1) {
        state_.GetFocusedRow() = -1;
        focusChanged_();
    }
}

void ZoPlaylistView::OnActivePlaylistChanged() {
    if (Attached()) RebuildRows();
    // state_ picks its slot by the active playlist, so both answers may now differ even with no
    // control attached. Listeners are told without a comparison, after the rows have been rebuilt.
    selectionChanged_();
    focusChanged_();
}

void ZoPlaylistView::OnBulkAdd(bool on) {
    // Rows still arrive one at a time through OnItemAdded; painting alone is held back until the
    // bulk add ends.
    SetRedraw(!on);
}

// Merges bursts of changes: selecting 50 rows at once can bring 50 notifications, but the first
// posts an update and the rest return early. Nothing is kept from the notification, because the
// update reads the control afresh.
void ZoPlaylistView::OnItemChangedNotify(LPARAM lParam) {
    if (filling_ || updatePending_) return;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (!(change->uChanged & LVIF_STATE)) return;
    UINT bits = LVIS_FOCUSED | LVIS_SELECTED;
    if ((change->uOldState & bits) == (change->uNewState & bits)) return;
    updatePending_ = true;
    PostMessageW(list_.m_hWnd, kSelectionUpdateMessage, 0, 0);
}

void ZoPlaylistView::OnSelectionUpdate() {
    // Cleared before the signals fire, so a selection change made by a listener can post an update
    // of its own.
    updatePending_ = false;
    if (!Attached()) return;
    std::vector<std::int32_t> rows;
    // Walking from -1 yields the selected rows in ascending order, so a plain vector comparison
    // with the stored rows is enough to detect a change.
    auto next = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    while (next >= 0) {
        rows.push_back(next);
        next = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(next), LVNI_SELECTED));
    }
    if (rows != state_.GetSelectedRows()) {
        state_.GetSelectedRows() = std::move(rows);
        selectionChanged_();
    }
    // The control answers -1 when no row has the focus, the same value state_ uses for none.
    auto focused = static_cast<std::int32_t>(
        SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused != state_.GetFocusedRow()) {
        state_.GetFocusedRow() = focused;
        focusChanged_();
    }
}

void ZoPlaylistView::OnDoubleClick() {
    // The control reports the double-click without a row; the row it activates is the focused one.
    auto row = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row < 0) return;
    // The click's own selection change may still be waiting as a posted message. Running the
    // update now makes GetFocusedItemId answer for the row just clicked; the message, when it
    // arrives, finds nothing new unless the selection has changed again.
    OnSelectionUpdate();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    // Playback restarts only if the manager accepts the item.
    if (mgr->SetPlayingItem(mgr->GetActivePlaylistId(), GetFocusedItemId()))
        ComponentAccessor<IZoPlayback>(registry_, kUseKey).Get()->Restart();
}
