/*
 * Shows the active playlist in a list-view control owned by another window and keeps the control,
 * the stored state and the listeners in step. The playlist manager's signals become row changes,
 * while the control's messages, passed in through the handler that Attach returns, become
 * selection, focus, drops and playback. state_ holds the selected rows, focused row and scroll
 * position, from which RebuildRows restores them. The group view leaves column widths to fitter_;
 * the plain view manages them here. Larger changes turn off drawing and fitting first, and a batch
 * gathers texts so that columns are widened once at its end.
 */
#include "ui/track_list/zo_playlist_view.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/win_drop_files.h"
#include "platform/display/win_list_view.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/i_zo_playlist_item_meta.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/playlist_item.h"
#include "playlist/view_row_removal.h"
#include "ui/track_list/column_stretch.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kUseKey[] = "ZoPlaylistView";
// The meta type that BuildColumns titles "#" instead of asking for its tag name.
constexpr int kTrackNumber = 8;

// Both ends of each range count: 8 and 12 are right-aligned, 7 and 13 are not.
bool IsRightAligned(int metaType) {
    return (metaType >= 8 && metaType <= 12) || (metaType >= 1001 && metaType <= 1003) ||
           (metaType >= 1009 && metaType <= 1013) || (metaType >= 1018 && metaType <= 1022) ||
           metaType == 1026;
}

bool ColumnsEqual(const std::vector<IZoPlaylistView::ColumnInfo>& a,
                  const std::vector<IZoPlaylistView::ColumnInfo>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].width != b[i].width || a[i].isMeta != b[i].isMeta) return false;
        // Only the field that the column's kind uses is compared; a leftover callback on a meta
        // column makes no difference.
        if (a[i].isMeta ? a[i].metaType != b[i].metaType : a[i].callback != b[i].callback)
            return false;
    }
    return true;
}

}  // namespace

ZoPlaylistView::ZoPlaylistView(IZoQueryInterface* registry)
    : registry_(registry), list_(this, 0), state_(registry),
      batchTexts_([this](const std::wstring& text) { return TextWidth(text); }) {
    // The single column shown until SetColumns supplies others: 180 wide, meta type 0.
    columns_.push_back({180, true, 0, nullptr});
    fitter_.SetStretchColumn(options_.patternColumnIndex);
    auto at = boost::signals2::at_back;
    auto fill = ComponentAccessor<IZoPlaylistFill>(registry_, kUseKey).Get();
    // These handlers capture this, which is why the destructor empties connections_ before
    // anything else.
    connections_.emplace_back(fill->ConnectBulkAdd([this](bool on) { OnBulkAdd(on); }, at));
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    connections_.emplace_back(
        mgr->ConnectItemAdded([this](const ItemAddedData* d) { OnItemAdded(d); }, at));
    connections_.emplace_back(
        mgr->ConnectItemRemoved([this](PlaylistItemId id) { OnItemRemoved(id); }, at));
    connections_.emplace_back(mgr->ConnectBulkRemove([this](bool on) { OnBulkRemove(on); }, at));
    connections_.emplace_back(mgr->ConnectItemChanged(
        [this](const PlaylistItemPtr& item, PlaylistItemId id) { OnItemChanged(item, id); }, at));
    connections_.emplace_back(mgr->ConnectItemsCleared([this] { OnItemsCleared(); }, at));
    connections_.emplace_back(
        mgr->ConnectActivePlaylistChanging([this] { OnActivePlaylistChanging(); }, at));
    connections_.emplace_back(
        mgr->ConnectActivePlaylistChanged([this] { OnActivePlaylistChanged(); }, at));
}

// A control still attached is let go without LeaveViewMode, so widths and scroll position are not
// stored here; Detach does that.
ZoPlaylistView::~ZoPlaylistView() {
    connections_.clear();
    if (!Attached()) return;
    // The column fitter subclassed the control after the view, so it lets go first.
    fitter_.Detach();
    DragAcceptFiles(list_.m_hWnd, FALSE);
    list_.UnsubclassWindow();
}

// Only the fields named in the mask are compared and copied. The column checks may stop at the
// first difference, since one is enough to rebuild the columns and the copies below take over the
// others anyway. Outside an attached group view the values are stored for the next BuildColumns.
void ZoPlaylistView::SetOptions(const ViewOptions& options) {
    const bool patternChanged = (options.mask & OptionGroupPattern) &&
                                options.groupPattern != options_.groupPattern;
    bool columnsChanged = false;
    if ((options.mask & OptionPatternColumn) && options.patternColumn != options_.patternColumn)
        columnsChanged = true;
    else if ((options.mask & OptionGroupColumns) && options.groupColumns != options_.groupColumns)
        columnsChanged = true;
    else if ((options.mask & OptionPatternColumnIndex) &&
             options.patternColumnIndex != options_.patternColumnIndex)
        columnsChanged = true;
    if (!patternChanged && !columnsChanged) return;
    if (options.mask & OptionGroupPattern) options_.groupPattern = options.groupPattern;
    if (options.mask & OptionPatternColumn) options_.patternColumn = options.patternColumn;
    if (options.mask & OptionGroupColumns) options_.groupColumns = options.groupColumns;
    if (options.mask & OptionPatternColumnIndex)
        options_.patternColumnIndex = options.patternColumnIndex;

    if (Attached() && groupView_) {
        SetRedraw(false);
        SuspendFitting();
        if (patternChanged) {
            // The control's groups and groups_ have to be emptied together: ResetCells below fills
            // them again from the first row, and PutRowInGroup compares with the last entry.
            SendMessageW(list_.m_hWnd, LVM_REMOVEALLGROUPS, 0, 0);
            ClearGroups();
        }
        if (columnsChanged) BuildColumns();
        ResetCells(columnsChanged, patternChanged);
        fitter_.SetStretchColumn(options_.patternColumnIndex);
        SetRedraw(true);
        ResumeFitting();
        return;
    }
    const bool stretchChanged = fitter_.StretchColumn() != options_.patternColumnIndex;
    fitter_.SetStretchColumn(options_.patternColumnIndex);
    if (stretchChanged && fitter_.Attached()) fitter_.Refit();
}

// The caller sets the mask beforehand; fields it does not name are left untouched.
void ZoPlaylistView::GetOptions(ViewOptions& options) {
    if (options.mask & OptionGroupPattern) options.groupPattern = options_.groupPattern;
    if (options.mask & OptionPatternColumn) options.patternColumn = options_.patternColumn;
    if (options.mask & OptionGroupColumns) options.groupColumns = options_.groupColumns;
    if (options.mask & OptionPatternColumnIndex)
        options.patternColumnIndex = options_.patternColumnIndex;
}

void ZoPlaylistView::SetColumns(const std::vector<ColumnInfo>& columns) {
    // They take effect at the next build of the columns.
    if (!ColumnsEqual(columns, columns_)) columns_ = columns;
}

void ZoPlaylistView::GetColumns(std::vector<ColumnInfo>& columns) { columns = columns_; }

void ZoPlaylistView::SetGroupView(bool group) {
    if (group == groupView_) return;
    if (!Attached()) {
        groupView_ = group;
        return;
    }
    SetRedraw(false);
    SuspendFitting();
    // Runs while groupView_ still has the old value, by which it decides what to undo;
    // BuildColumns then needs the new one.
    LeaveViewMode();
    groupView_ = group;
    BuildColumns();
    if (group) {
        ResetCells(true, true);
        EnterViewMode();
    } else {
        // The restored widths first, so that the texts widen only columns still of the view's own
        // width.
        EnterViewMode();
        ResetCells(true, false);
    }
    SetRedraw(true);
    ResumeFitting();
}

// Gives an empty handler when the view already has a control or the subclassing fails. Otherwise
// the owner passes messages to the handler, with mapId 0 for the control's own and kNotifyMapId
// for its notifications. The handler captures this and must not be called after the view is gone.
IZoPlaylistView::MessageHandler ZoPlaylistView::Attach(HWND listView) {
    if (Attached() || !list_.SubclassWindow(listView)) return {};
    DragAcceptFiles(listView, TRUE);
    // An update posted to an earlier control may never have arrived. Left up, the flag would make
    // OnItemChangedNotify ignore the new control's selection changes.
    updatePending_ = false;
    BuildColumns();
    EnterViewMode();
    RebuildRows();
    return [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
        return ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
    };
}

void ZoPlaylistView::Detach() {
    if (!Attached()) return;
    // Read before LeaveViewMode, which removes the groups and with them the layout the position
    // belongs to.
    state_.GetScrollPosition() = VerticalPosition();
    LeaveViewMode();
    DragAcceptFiles(list_.m_hWnd, FALSE);
    // Unsubclassing fails when something else has subclassed the control since; the handle is
    // dropped even so, and the view keeps no hold on a control it has given up.
    if (!list_.UnsubclassWindow()) list_.m_hWnd = nullptr;
}

unsigned long ZoPlaylistView::GetFocusedItemId() { return state_.GetFocusedItemId(); }

boost::signals2::connection ZoPlaylistView::ConnectFocusChanged(
    const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) {
    return focusChanged_.connect(slot, position);
}

// Stored rows for which the manager has no item are passed over, so there may be fewer ids than
// GetSelectedCount says.
void ZoPlaylistView::GetSelectedItemIds(std::vector<unsigned long>& ids) {
    ids.clear();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    for (std::int32_t row : state_.GetSelectedRows()) {
        PlaylistItemId id = 0;
        if (mgr->GetItemAt(row, &id)) ids.push_back(id);
    }
}

int ZoPlaylistView::GetSelectedCount() { return static_cast<int>(state_.GetSelectedRows().size()); }

boost::signals2::connection ZoPlaylistView::ConnectSelectionChanged(
    const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) {
    return selectionChanged_.connect(slot, position);
}

// TRUE means the message is dealt with and result holds its answer; FALSE lets it go on to the
// other handlers, even where the view has acted on it.
BOOL ZoPlaylistView::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam,
                                          LRESULT& result, DWORD mapId) {
    if (mapId == 0 && msg == kSelectionUpdateMessage) {
        OnSelectionUpdate();
        result = 0;
        return TRUE;
    }
    if (mapId == 0 && msg == WM_SIZE) {
        // Also when a scroll bar came or went: the client width is what the columns share.
        if (wParam != SIZE_MINIMIZED) Stretch();
        return FALSE;
    }
    if (mapId == 0 && msg == WM_DROPFILES) {
        if (!OnDropFiles(wParam)) return FALSE;
        result = 0;
        return TRUE;
    }
    if (mapId == 0 && msg == WM_CONTEXTMENU) {
        // The click that asks for the menu may have changed the selection just before, with its
        // update still queued behind this message: the menu's owner hears it first, so that the
        // menu shows the states of the rows the user sees selected. The owner shows the menu.
        if (updatePending_) OnSelectionUpdate();
        return FALSE;
    }
    if (mapId == kNotifyMapId && msg == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != list_.m_hWnd || !Attached()) return FALSE;
        if (header->code == LVN_ITEMCHANGED) OnItemChangedNotify(lParam);
        if (header->code == NM_DBLCLK) OnDoubleClick();
    }
    // The owner's own handling of the notifications goes on.
    return FALSE;
}

// WM_SETREDRAW keeps no count: the last call decides, however many came before it.
void ZoPlaylistView::SetRedraw(bool on) {
    if (Attached()) SendMessageW(list_.m_hWnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void ZoPlaylistView::SuspendFitting() { fitter_.SetAutoFit(false); }

// Refits once for the changes made while fitting was off. The plain view has no attached fitter,
// so there this only sets the flag.
void ZoPlaylistView::ResumeFitting() {
    fitter_.SetAutoFit(true);
    if (fitter_.Attached()) fitter_.Refit();
}

// Needs the columns already built, as it compares the restored widths with ownWidths_. A column
// built 180 wide and restored at 240 counts as the user's and is left alone; one restored at 180
// may still be widened for its title.
void ZoPlaylistView::EnterViewMode() {
    HWND list = list_.m_hWnd;
    if (groupView_) {
        fitter_.Attach(list);
        SendMessageW(list, LVM_ENABLEGROUPVIEW, TRUE, 0);
    } else {
        ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
            .Get()
            ->RestoreControlState(list, ControlStateListViewColumns);
        // A restored width other than the view's own is one the user chose; the others fit their
        // titles.
        for (std::size_t i = 0; i < ownWidths_.size() && i < descriptors_.size(); ++i)
            WidenToFit(static_cast<int>(i), descriptors_[i].title);
        Stretch();
        SendMessageW(list, LVM_ENABLEGROUPVIEW, FALSE, 0);
    }
}

void ZoPlaylistView::LeaveViewMode() {
    HWND list = list_.m_hWnd;
    if (groupView_) {
        SendMessageW(list, LVM_REMOVEALLGROUPS, 0, 0);
        ClearGroups();
        fitter_.Detach();
    } else {
        // Only the user's widths are kept: a column of the view's own width is stored with the
        // width it was given, so that the next start fits it anew. No stretching meanwhile: the
        // columns are built again before the plain view comes back.
        stretchColumn_ = -1;
        for (std::size_t i = 0; i < ownWidths_.size() && i < columns_.size(); ++i) {
            // A column built at 180 and widened to 260 by its texts goes back to 180 before the
            // save, while one the user dragged to 300 is saved at 300. A configured width of -1
            // names no width to go back to.
            if (columns_[i].width != -1 && HasOwnWidth(static_cast<int>(i)))
                SetOwnWidth(static_cast<int>(i), columns_[i].width);
        }
        ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
            .Get()
            ->SaveControlState(list, ControlStateListViewColumns);
    }
}

// Brings the control to the wanted number of columns, reusing those present, then sets titles,
// formats and widths and fills descriptors_, in which an entry's index is its column's index.
// SetCellTexts relies on that order, so the cells need new texts afterwards.
void ZoPlaylistView::BuildColumns() {
    HWND list = list_.m_hWnd;
    auto meta = ComponentAccessor<IZoPlaylistItemMeta>(registry_, kUseKey).Get();
    const int count = groupView_ ? static_cast<int>(options_.groupColumns.size()) + 1
                                 : static_cast<int>(columns_.size());
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    auto present = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (; present < count; ++present) {
        LVCOLUMNW lv;
        lv.mask = LVCF_FMT | LVCF_TEXT;
        wchar_t empty[] = L"";
        lv.pszText = empty;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(present),
                     reinterpret_cast<LPARAM>(&lv));
    }
    // Deleted from the end, so that the indices of the remaining columns do not shift.
    for (; present > count; --present)
        SendMessageW(list, LVM_DELETECOLUMN, static_cast<WPARAM>(present - 1), 0);

    descriptors_.clear();
    // Noted texts are filed by column index, and the indices may stand for other columns from here
    // on.
    batchTexts_.Reset();
    ownWidths_.clear();
    fitWidths_.clear();
    stretchColumn_ = -1;
    auto setColumn = [list](int index, std::wstring title, int format, int width) {
        LVCOLUMNW lv;
        // With -1 the width is left out of the mask, and the column keeps the one it has in the
        // control.
        lv.mask = LVCF_FMT | LVCF_TEXT | (width != -1 ? LVCF_WIDTH : 0);
        lv.fmt = format;
        lv.pszText = title.data();
        lv.cx = width;
        SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&lv));
    };
    auto metaTitle = [&meta](int metaType) {
        std::wstring title;
        if (metaType == kTrackNumber) title = L"#";
        else meta->GetTagInfo(metaType, title, nullptr);
        return title;
    };
    if (groupView_) {
        // The column widths are the fitter's.
        int placed = 0;
        auto placePattern = [&] {
            ColumnDescriptor descriptor;
            descriptor.kind = PatternColumn;
            descriptor.pattern = options_.patternColumn;
            descriptors_.push_back(descriptor);
            std::wstring title;
            meta->DescribePattern(options_.patternColumn, title);
            setColumn(placed++, title, LVCFMT_LEFT, -1);
        };
        for (int metaType : options_.groupColumns) {
            // placed is both the number of columns set and the next index. With group columns 8
            // and 1001 and a pattern index of 1, column 0 shows 8, column 1 the pattern and column
            // 2 shows 1001; with an index of 2 the pattern is placed after the loop.
            if (placed == options_.patternColumnIndex) placePattern();
            ColumnDescriptor descriptor;
            descriptor.metaType = metaType;
            descriptors_.push_back(descriptor);
            setColumn(placed++, metaTitle(metaType),
                      IsRightAligned(metaType) ? LVCFMT_RIGHT : LVCFMT_LEFT, -1);
        }
        if (placed == options_.patternColumnIndex) placePattern();
        // A pattern column index beyond the columns leaves the last column without contents.
        if (placed < count) {
            ColumnDescriptor descriptor;
            descriptor.kind = EmptyColumn;
            descriptors_.push_back(descriptor);
            setColumn(placed, std::wstring(), LVCFMT_LEFT, -1);
        }
        // ownWidths_ stays empty and stretchColumn_ -1 in the group view, which turns off
        // HasOwnWidth and with it the widening and stretching of the plain view.
        return;
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& column = columns_[i];
        std::wstring title;
        int format = LVCFMT_LEFT;
        ColumnDescriptor descriptor;
        if (column.isMeta) {
            descriptor.metaType = column.metaType;
            title = metaTitle(column.metaType);
            format = IsRightAligned(column.metaType) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        } else {
            descriptor.kind = CustomColumn;
            descriptor.callback = column.callback;
            if (column.callback) {
                column.callback->GetTitle(title);
                format = column.callback->GetFormat();
            } else {
                format = 0;
            }
        }
        descriptor.title = title;
        descriptors_.push_back(descriptor);
        setColumn(static_cast<int>(i), title, format, column.width);
        // Read back rather than copied from the column: a width of -1 was not set at all, and
        // later checks compare with what the control reports.
        ownWidths_.push_back(ColumnWidth(static_cast<int>(i)));
        fitWidths_.push_back(0);
        // The column with the largest configured width stretches, the first one on a tie: 180,
        // 240, 240 picks index 1. Widths of 0 and -1 do not qualify, so there may be none.
        if (column.width > 0 &&
            (stretchColumn_ < 0 || column.width > columns_[stretchColumn_].width))
            stretchColumn_ = static_cast<int>(i);
    }
}

int ZoPlaylistView::ColumnWidth(int column) {
    return static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// Answers whether the view may still change the column's width, and records the answer: once the
// control reports a width other than the last one set here, the entry turns to -1 and stays so
// until the columns are built again.
bool ZoPlaylistView::HasOwnWidth(int column) {
    if (groupView_ || column < 0 || static_cast<std::size_t>(column) >= ownWidths_.size())
        return false;
    int& own = ownWidths_[static_cast<std::size_t>(column)];
    if (own < 0) return false;
    if (ColumnWidth(column) == own) return true;
    // Sized by the user since: that width stays.
    own = -1;
    return false;
}

void ZoPlaylistView::SetOwnWidth(int column, int width) {
    // Known as the view's own before the list hears of it: a scroll bar that goes with the new
    // width tells the list its new size at once.
    int& own = ownWidths_[static_cast<std::size_t>(column)];
    own = width;
    SendMessageW(list_.m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                 MAKELPARAM(width, 0));
    // The control may settle on another width than the one asked for; without reading it back,
    // HasOwnWidth would take the difference for the user's doing.
    own = ColumnWidth(column);
}

void ZoPlaylistView::WidenToFit(int column, const std::wstring& text) {
    if (!text.empty() && CanWiden(column) && Widen(column, TextWidth(text))) Stretch();
}

bool ZoPlaylistView::CanWiden(int column) {
    // A column of width 0 stays hidden.
    return HasOwnWidth(column) && ColumnWidth(column) != 0;
}

// Returns whether the widest need has grown, not whether the column has. A text of 100 needs 112:
// in a column 180 wide the width stays, but the need is recorded and the result is true. A later
// text of 90 needs 102 and gives false.
bool ZoPlaylistView::Widen(int column, int textWidth) {
    // The margins a cell keeps either side of its text.
    constexpr int kCellMargins = 12;
    const int needed = textWidth + kCellMargins;
    int& fit = fitWidths_[static_cast<std::size_t>(column)];
    if (needed <= fit) return false;
    fit = needed;
    // The stretch column is sized by Stretch alone, which takes the recorded need as its minimum.
    if (column != stretchColumn_ && needed > ColumnWidth(column)) SetOwnWidth(column, needed);
    return true;
}

int ZoPlaylistView::TextWidth(const std::wstring& text) {
    return static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Batches nest, and only the end of the outermost one does the work: at depth 2 the first call
// merely lowers the count. A call without an open batch is ignored.
void ZoPlaylistView::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Take also forgets the texts, so it comes before the check for a control.
    const std::vector<int> widest = batchTexts_.Take();
    if (!Attached()) return;
    bool grew = false;
    for (std::size_t column = 0; column < widest.size(); ++column) {
        const int c = static_cast<int>(column);
        if (widest[column] > 0 && CanWiden(c)) grew |= Widen(c, widest[column]);
    }
    // One stretch after all columns have their widths, as the room left depends on them together.
    if (grew) Stretch();
}

void ZoPlaylistView::Stretch() {
    if (!Attached() || !HasOwnWidth(stretchColumn_) || ColumnWidth(stretchColumn_) == 0) return;
    std::vector<int> widths;
    for (std::size_t i = 0; i < ownWidths_.size(); ++i)
        widths.push_back(ColumnWidth(static_cast<int>(i)));
    RECT client{};
    GetClientRect(list_.m_hWnd, &client);
    // The recorded need is the lower bound: if the division of the client width gives 150 but the
    // widest text needs 212, the column gets 212 and the list may scroll sideways.
    const int width = std::max(
        StretchColumnWidth(widths, stretchColumn_, client.right - client.left),
        fitWidths_[static_cast<std::size_t>(stretchColumn_)]);
    // Setting a width can add or remove a scroll bar, whose WM_SIZE calls Stretch again; skipping
    // an unchanged width lets that round come to an end.
    if (width != widths[static_cast<std::size_t>(stretchColumn_)])
        SetOwnWidth(stretchColumn_, width);
}

void ZoPlaylistView::SetCellTexts(const std::shared_ptr<PlaylistItem>& item, int row) {
    // Fetched at the first pattern column and reused for the rest of the row, so rows without one
    // never ask for it.
    std::shared_ptr<IZoPlaylistItemMeta> meta;
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        const ColumnDescriptor& descriptor = descriptors_[i];
        std::wstring text;
        if (descriptor.kind == MetaColumn) {
            item->GetFirstMeta(static_cast<MetaType>(descriptor.metaType), text);
        } else if (descriptor.kind == PatternColumn) {
            if (!meta) meta = ComponentAccessor<IZoPlaylistItemMeta>(registry_, kUseKey).Get();
            meta->ExpandPattern(descriptor.pattern, item, text);
        } else if (descriptor.kind == CustomColumn && descriptor.callback) {
            descriptor.callback->GetText(text, item);
        }
        LVITEMW lv;
        lv.mask = LVIF_TEXT;
        lv.iItem = row;
        lv.iSubItem = static_cast<int>(i);
        lv.pszText = text.data();
        SendMessageW(list_.m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
        // A lone change widens its column at once. Within a batch the text is only noted, and
        // EndBatch measures the few widest; in the group view nothing is noted, as the widths are
        // the fitter's.
        if (batchDepth_ == 0) WidenToFit(static_cast<int>(i), text);
        else if (!groupView_) batchTexts_.Note(i, text);
    }
}

// Regrouping expects empty groups: rows are visited from the top, and PutRowInGroup can only
// extend or follow the last group.
void ZoPlaylistView::ResetCells(bool setTexts, bool regroup) {
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    auto rows = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    BeginBatch();
    for (int row = 0; row < rows; ++row) {
        PlaylistItemPtr item = mgr->GetItemAt(row, nullptr);
        if (!item) continue;
        if (setTexts) SetCellTexts(item, row);
        if (regroup) PutRowInGroup(row, item);
    }
    EndBatch();
}

void ZoPlaylistView::InsertRow(const std::shared_ptr<PlaylistItem>& item, unsigned long id,
                               int row) {
    LVITEMW lv;
    lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    lv.iItem = row;
    wchar_t empty[] = L"";
    lv.pszText = empty;
    lv.iImage = -1;
    // FindRow reads the id back from here, so it has to be the item's id and not its place.
    lv.lParam = static_cast<LPARAM>(id);
    // The control appends when the row lies beyond its end: asked for row 5 with 3 rows present,
    // it returns 3. The texts and the group must go to the returned index.
    auto actual = static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
    if (actual < 0) return;
    SetCellTexts(item, actual);
    if (groupView_) PutRowInGroup(actual, item);
}

std::wstring ZoPlaylistView::GroupKey(const std::shared_ptr<PlaylistItem>& item) {
    std::wstring key;
    if (groupView_)
        ComponentAccessor<IZoPlaylistItemMeta>(registry_, kUseKey)
            .Get()
            ->ExpandPattern(options_.groupPattern, item, key);
    return key;
}

// Rows must come in ascending order. Keys A, A, B, A give three groups, with rows 0 to 1, 2 and 3:
// the last A starts a new group although its key has appeared before.
void ZoPlaylistView::PutRowInGroup(int row, const std::shared_ptr<PlaylistItem>& item) {
    std::wstring key = GroupKey(item);
    // Groups follow runs of rows: only the last group can take the row.
    if (groups_.empty() || groups_.back().key != key) {
        const int id = nextGroupId_++;
        LVGROUP group;
        group.mask = LVGF_HEADER | LVGF_GROUPID | LVGF_STATE | LVGF_ALIGN;
        group.pszHeader = key.data();
        group.iGroupId = id;
        group.uAlign = LVGA_HEADER_LEFT;
        // Inserting at -1 appends the group. If the control refuses it, no entry is added and the
        // row remains without a group.
        if (SendMessageW(list_.m_hWnd, LVM_INSERTGROUP, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&group)) == -1)
            return;
        groups_.push_back({key, id, row, row});
    }
    groups_.back().lastRow = row;
    LVITEMW lv;
    lv.mask = LVIF_GROUPID;
    lv.iItem = row;
    lv.iGroupId = groups_.back().id;
    SendMessageW(list_.m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
}

// Called after the row has left the control, while groups_ still counts it. Take A at rows 0 to 2,
// B at 3 and A at 4 to 5: removing row 3 empties B, the second A moves up to 3 to 4, and both A
// groups join as 0 to 4.
void ZoPlaylistView::RemoveRowFromGroups(int row) {
    std::size_t at = 0;
    while (at < groups_.size() && !(groups_[at].firstRow <= row && row <= groups_[at].lastRow))
        ++at;
    if (at == groups_.size()) return;
    --groups_[at].lastRow;
    bool removed = false;
    if (groups_[at].lastRow < groups_[at].firstRow) {
        SendMessageW(list_.m_hWnd, LVM_REMOVEGROUP, static_cast<WPARAM>(groups_[at].id), 0);
        groups_.erase(groups_.begin() + static_cast<long>(at));
        removed = true;
    } else {
        // The shrunken group keeps its first row, so the shift below starts with the one after it.
        // When a group was erased, at already points to its successor.
        ++at;
    }
    for (std::size_t i = at; i < groups_.size(); ++i) {
        --groups_[i].firstRow;
        --groups_[i].lastRow;
    }
    // The groups on both sides of a vanished one become one when their keys are equal.
    if (!removed || at == 0 || at >= groups_.size() || groups_[at - 1].key != groups_[at].key)
        return;
    SetRedraw(false);
    SuspendFitting();
    GroupEntry& earlier = groups_[at - 1];
    const GroupEntry& later = groups_[at];
    for (int moved = later.firstRow; moved <= later.lastRow; ++moved) {
        LVITEMW lv;
        lv.mask = LVIF_GROUPID;
        lv.iItem = moved;
        lv.iGroupId = earlier.id;
        SendMessageW(list_.m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
    }
    earlier.lastRow = later.lastRow;
    // The rows have moved out by now, so the group goes alone. Its id is needed before the erase,
    // which invalidates the reference.
    SendMessageW(list_.m_hWnd, LVM_REMOVEGROUP, static_cast<WPARAM>(later.id), 0);
    groups_.erase(groups_.begin() + static_cast<long>(at));
    SetRedraw(true);
    ResumeFitting();
}

// Numbering may restart at 0 because the callers also remove the control's groups, so no old id is
// left to clash.
void ZoPlaylistView::ClearGroups() {
    groups_.clear();
    nextGroupId_ = 0;
}

// The result is in pixels in both views, as LVM_SCROLL takes them: at position 10 with rows 17
// high, the report view gives 170. Position 0 returns early, which also covers an empty list,
// where there is no row 0 to measure.
int ZoPlaylistView::VerticalPosition() {
    HWND list = list_.m_hWnd;
    const int position = GetScrollPos(list, SB_VERT);
    if (SendMessageW(list, LVM_ISGROUPVIEWENABLED, 0, 0)) return position;
    if (position == 0) return 0;
    // The report view's position counts rows.
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    return position * (row.bottom - row.top);
}

void ZoPlaylistView::RebuildRows() {
    // Every row gets its texts here.
    textsStaleFrom_ = -1;
    SetRedraw(false);
    SuspendFitting();
    // While this is up, OnItemsCleared leaves the stored selection and focus alone and
    // OnItemChangedNotify ignores the changes made here. Without it, emptying the control would
    // wipe the state that is put back below.
    filling_ = true;
    OnItemsCleared();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    std::int32_t count = mgr->GetItemCount();
    BeginBatch();
    for (std::int32_t i = 0; i < count; ++i) {
        PlaylistItemId id = 0;
        PlaylistItemPtr item = mgr->GetItemAt(i, &id);
        if (item) InsertRow(item, id, i);
    }
    EndBatch();
    // In row order, once each, as the control reports a selection: a stored one read from a file
    // may be otherwise, and a removal finds its row among them by halving.
    std::vector<std::int32_t>& selected = state_.GetSelectedRows();
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::int32_t focused = state_.GetFocusedRow();
    for (std::int32_t row : selected) {
        LVITEMW lv;
        lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        lv.state = row == focused ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        // Marks the focus as placed together with the selection; otherwise the focused row is not
        // selected and gets the focus by itself after the loop.
        if (row == focused) focused = -1;
        SendMessageW(list_.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&lv));
    }
    if (focused != -1) {
        LVITEMW lv;
        lv.stateMask = LVIS_FOCUSED;
        lv.state = LVIS_FOCUSED;
        SendMessageW(list_.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(focused),
                     reinterpret_cast<LPARAM>(&lv));
    }
    filling_ = false;
    SetRedraw(true);
    ResumeFitting();
    // LVM_SCROLL moves by a distance, so the difference is sent: stored 340 and now at 0 scrolls
    // by 340. It comes last, when the rows, groups and columns have their sizes.
    SendMessageW(list_.m_hWnd, LVM_SCROLL, 0, state_.GetScrollPosition() - VerticalPosition());
}

int ZoPlaylistView::FindRow(unsigned long id) {
    // The rows follow the playlist, whose ids ascend: a search that halves the rows finds one in a
    // few requests however long the list. The item just added, which its add and its first change
    // ask for, is the last row: looked at first.
    auto idAt = [this](int row) {
        LVITEMW item;
        item.mask = LVIF_PARAM;
        item.iItem = row;
        item.lParam = 0;
        SendMessageW(list_.m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return static_cast<unsigned long>(item.lParam);
    };
    // Gives -1 for an unknown id and for an empty list, where high starts at -1. With ids 3, 7, 9
    // and 12, a search for 7 looks at 12 first and then hits row 1.
    int low = 0;
    int high = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETITEMCOUNT, 0, 0)) - 1;
    if (high >= 0 && idAt(high) == id) return high;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const unsigned long at = idAt(middle);
        if (at == id) return middle;
        if (at < id) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

void ZoPlaylistView::OnItemAdded(const ItemAddedData* data) {
    if (!Attached() || !data) return;
    int row = 0;
    // An id of 0 puts the item at the top, and so does a predecessor that has no row.
    if (data->afterItemId != 0) {
        const int after = FindRow(data->afterItemId);
        row = after < 0 ? 0 : after + 1;
    }
    InsertRow(data->item, data->itemId, row);
}

void ZoPlaylistView::OnItemRemoved(unsigned long id) {
    if (!Attached()) return;
    int row = FindRow(id);
    if (row < 0) return;
    // Redrawn once, when the removals end: the control takes the rows out of its display in one
    // step then.
    if (textsStaleFrom_ < 0) SetRedraw(false);
    SendMessageW(list_.m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    if (groupView_) RemoveRowFromGroups(row);
    // Keeps the lowest row removed, since the texts below it may show places that have changed:
    // removing row 5 and then row 2 leaves 2.
    if (textsStaleFrom_ < 0 || row < textsStaleFrom_) textsStaleFrom_ = row;
    ViewRowRemovalResult result = FollowRowRemoval(state_.GetSelectedRows(), state_.GetFocusedRow(),
                                                   row);
    // Only gathered here; listeners are told once, in EndRemovals, however many rows went.
    selectionMoved_ |= result.selectionChanged;
    focusMoved_ |= result.focusChanged;
}

void ZoPlaylistView::OnBulkRemove(bool on) {
    if (!on) EndRemovals();
}

void ZoPlaylistView::OnItemChanged(const std::shared_ptr<PlaylistItem>& item, unsigned long id) {
    if (!Attached() || !item) return;
    int row = FindRow(id);
    if (row >= 0) SetCellTexts(item, row);
}

// Serves both the manager's signal and RebuildRows. After a real clearing, listeners hear only of
// what changed: an already empty selection or a focus of -1 stays silent.
void ZoPlaylistView::OnItemsCleared() {
    if (Attached()) {
        SendMessageW(list_.m_hWnd, LVM_DELETEALLITEMS, 0, 0);
        if (groupView_) {
            SendMessageW(list_.m_hWnd, LVM_REMOVEALLGROUPS, 0, 0);
            ClearGroups();
            SendMessageW(list_.m_hWnd, LVM_ENABLEGROUPVIEW, TRUE, 0);
        }
    }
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

void ZoPlaylistView::EndRemovals() {
    const int from = textsStaleFrom_;
    textsStaleFrom_ = -1;
    if (Attached() && from >= 0) {
        // The manager has counted the places anew by now.
        auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
        auto rows = static_cast<int>(SendMessageW(list_.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
        SuspendFitting();
        BeginBatch();
        for (int row = from; row < rows; ++row)
            if (PlaylistItemPtr item = mgr->GetItemAt(row, nullptr)) SetCellTexts(item, row);
        EndBatch();
        SetRedraw(true);
        ResumeFitting();
    }
    // Both flags are taken down before either signal goes out, so a listener that removes more
    // items starts a run of its own.
    const bool selection = std::exchange(selectionMoved_, false);
    const bool focus = std::exchange(focusMoved_, false);
    if (selection) selectionChanged_();
    if (focus) focusChanged_();
}

void ZoPlaylistView::OnActivePlaylistChanging() {
    // Stored while the old playlist's rows still stand; RebuildRows later scrolls to whatever
    // position state_ holds by then.
    if (Attached()) state_.GetScrollPosition() = VerticalPosition();
}

void ZoPlaylistView::OnActivePlaylistChanged() {
    if (Attached()) RebuildRows();
    // Sent without a comparison: even the same row numbers now mean items of another playlist.
    selectionChanged_();
    focusChanged_();
}

// Called with true and then false around an add. The batch ends before drawing is back on, so the
// columns are widened unseen.
void ZoPlaylistView::OnBulkAdd(bool on) {
    if (on) BeginBatch();
    else EndBatch();
    SetRedraw(!on);
    if (!fitter_.Attached()) return;
    if (on) SuspendFitting();
    else ResumeFitting();
}

bool ZoPlaylistView::OnDropFiles(WPARAM wParam) {
    auto drop = reinterpret_cast<HDROP>(wParam);
    POINT point{};
    // A drop outside the client area returns false without DragFinish, leaving the handle to
    // whoever handles the message next.
    RECT client{};
    if (!Attached() || !DragQueryPoint(drop, &point) || !GetClientRect(list_.m_hWnd, &client) ||
        !PtInRect(&client, point))
        return false;
    std::vector<std::wstring> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The path's own length, so that a long path is never cut to another file's name.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        // The reported length leaves out the terminating null, which the call still writes: a path
        // of 8 characters gets room for 9 and is cut back to 8. A file whose second answer differs
        // from the first is skipped.
        std::wstring path(length + 1, L'\0');
        if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
        path.resize(length);
        paths.push_back(std::move(path));
    }
    // The paths are already copied, so the handle can be released afterwards. They are appended,
    // not played; if a job is running, OpenPathList queues them behind it.
    ComponentAccessor<IZoPlaylistFill>(registry_, kUseKey).Get()->OpenPathList(paths, false);
    DragFinish(drop);
    return true;
}

void ZoPlaylistView::OnItemChangedNotify(LPARAM lParam) {
    if (filling_ || updatePending_) return;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (!(change->uChanged & LVIF_STATE)) return;
    UINT bits = LVIS_FOCUSED | LVIS_SELECTED;
    if ((change->uOldState & bits) == (change->uNewState & bits)) return;
    // One posted message stands for a whole burst: selecting 500 rows brings a notification for
    // each, but the flag lets only the first post. Being posted, the update runs when the burst is
    // over and reads the final states.
    updatePending_ = true;
    PostMessageW(list_.m_hWnd, kSelectionUpdateMessage, 0, 0);
}

// Also called directly, ahead of the posted message. That message still arrives later, finds the
// stored state equal to the control's and signals nothing.
void ZoPlaylistView::OnSelectionUpdate() {
    // Lowered first, so that a change made by a listener below posts an update of its own.
    updatePending_ = false;
    if (!Attached()) return;
    std::vector<std::int32_t> rows;
    auto next = static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Each search starts after the row just found, which gives the rows in ascending order, the
    // order RebuildRows sorts a stored selection into.
    while (next >= 0) {
        rows.push_back(next);
        next = static_cast<int>(
            SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(next), LVNI_SELECTED));
    }
    if (rows != state_.GetSelectedRows()) {
        state_.GetSelectedRows() = std::move(rows);
        selectionChanged_();
    }
    auto focused = static_cast<std::int32_t>(
        SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused != state_.GetFocusedRow()) {
        state_.GetFocusedRow() = focused;
        focusChanged_();
    }
}

void ZoPlaylistView::OnDoubleClick() {
    // The control reports the double-click without a row; the row it activates is the focused one.
    auto row = static_cast<int>(
        SendMessageW(list_.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row < 0) return;
    // The click's own update may still be waiting in the queue; without this, GetFocusedItemId
    // could name the row focused before.
    OnSelectionUpdate();
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    // Playback restarts only if the manager accepts the item as the playing one.
    if (mgr->SetPlayingItem(mgr->GetActivePlaylistId(), GetFocusedItemId()))
        ComponentAccessor<IZoPlayback>(registry_, kUseKey).Get()->Restart();
}
