#pragma once

#include "platform/contained_window.h"
#include "playlist/i_zo_playlist_view.h"
#include "playlist/zo_playlist_view_state.h"
#include "ui/track_list/c_list_column_auto_size.h"
#include "ui/track_list/widest_column_texts.h"

#include <boost/signals2.hpp>

#include <memory>
#include <vector>

class IZoQueryInterface;
struct ItemAddedData;

// Shows the active playlist in a report list-view control: one row per item in playlist order, each
// row's item data being the item's id, kept in step with the playlist manager's signals. The plain
// view shows the owner's columns, widened to show their titles and texts whole, and the column the
// owner gave the most room takes the width the others leave, so that columns that fit show no
// horizontal scroll bar; a width the user gave a column stays. The group view groups runs of rows
// with the same expansion of the group pattern and fits its columns to the control. Files dropped
// on the rows go to the adding component. Keeps each playlist's selection, focus and scroll
// position in the view state store while another playlist is shown. A burst of removals (the
// manager announces every removal as one) moves the stored selection and focus with the rows and
// announces each change once, at its end, to listeners that run at once. A selection change still
// queued when the control asks for its context menu is announced before the menu's owner hears of
// it. Main thread only.
class ZoPlaylistView final : public IZoPlaylistView, public CMessageMap {
public:
    // Posted to the control to read the selection back once per burst of change notifications.
    static constexpr UINT kSelectionUpdateMessage = WM_APP + 0x15D;
    static constexpr DWORD kNotifyMapId = 9;

    explicit ZoPlaylistView(IZoQueryInterface* registry);
    ~ZoPlaylistView();
    ZoPlaylistView(const ZoPlaylistView&) = delete;
    ZoPlaylistView& operator=(const ZoPlaylistView&) = delete;

    void SetOptions(const ViewOptions& options) override;
    void GetOptions(ViewOptions& options) override;
    void SetColumns(const std::vector<ColumnInfo>& columns) override;
    void GetColumns(std::vector<ColumnInfo>& columns) override;
    void SetGroupView(bool group) override;
    bool IsGroupView() override { return groupView_; }
    MessageHandler Attach(HWND listView) override;
    void Detach() override;
    unsigned long GetFocusedItemId() override;
    boost::signals2::connection ConnectFocusChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) override;
    void GetSelectedItemIds(std::vector<unsigned long>& ids) override;
    int GetSelectedCount() override;
    boost::signals2::connection ConnectSelectionChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) override;

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    // EmptyColumn: the group view's last column when the pattern column has no place.
    enum ColumnKind { MetaColumn = 0, CustomColumn = 1, PatternColumn = 2, EmptyColumn = 3 };
    struct ColumnDescriptor {
        int kind = MetaColumn;
        int metaType = 0;
        std::shared_ptr<ColumnInfoCallback> callback;
        std::wstring pattern;
        std::wstring title;
    };
    // A run of consecutive rows whose items share one group key.
    struct GroupEntry {
        std::wstring key;
        int id = 0;
        int firstRow = 0;
        int lastRow = 0;
    };

    bool Attached() const { return list_.m_hWnd != nullptr; }
    void SetRedraw(bool on);
    // Fitting the group view's columns follows redrawing during bulk changes.
    void SuspendFitting();
    void ResumeFitting();
    void EnterViewMode();
    void LeaveViewMode();
    void BuildColumns();
    int ColumnWidth(int column);
    // Whether a plain-view column still has the width this view gave it; one the user sized since
    // is the user's from then on.
    bool HasOwnWidth(int column);
    void SetOwnWidth(int column, int width);
    // Widens a plain-view column of the view's own width that the text does not fit (the stretch
    // column through Stretch).
    void WidenToFit(int column, const std::wstring& text);
    // Whether WidenToFit may widen the column: a plain-view column of the view's own width that is
    // not hidden.
    bool CanWiden(int column);
    // Makes the column's fit width take a text this wide; true when it grew. For a column that
    // CanWiden.
    bool Widen(int column, int textWidth);
    int TextWidth(const std::wstring& text);
    // Rows set in a batch (a bulk add, a rebuild) widen their columns once, when the outermost
    // batch ends, to the widest of their texts.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    // Gives the stretch column, while of the view's own width, what the others leave of the client
    // width, never less than its texts need.
    void Stretch();
    void RebuildRows();
    void InsertRow(const std::shared_ptr<PlaylistItem>& item, unsigned long id, int row);
    void SetCellTexts(const std::shared_ptr<PlaylistItem>& item, int row);
    void ResetCells(bool setTexts, bool regroup);
    std::wstring GroupKey(const std::shared_ptr<PlaylistItem>& item);
    void PutRowInGroup(int row, const std::shared_ptr<PlaylistItem>& item);
    void RemoveRowFromGroups(int row);
    void ClearGroups();
    int VerticalPosition();
    int FindRow(unsigned long id);
    bool OnDropFiles(WPARAM drop);
    // The end of a burst of removals: the rows below the removed ones show their new places, the
    // control redraws once, and the selection and the focus that moved are announced, each once.
    void EndRemovals();
    void OnActivePlaylistChanging();
    void OnItemAdded(const ItemAddedData* data);
    void OnItemRemoved(unsigned long id);
    void OnBulkRemove(bool on);
    void OnItemChanged(const std::shared_ptr<PlaylistItem>& item, unsigned long id);
    void OnItemsCleared();
    void OnActivePlaylistChanged();
    void OnBulkAdd(bool on);
    void OnItemChangedNotify(LPARAM lParam);
    void OnSelectionUpdate();
    void OnDoubleClick();

    IZoQueryInterface* registry_;
    CContainedWindow list_;
    ZoPlaylistViewState state_;
    ChangeSignal focusChanged_;
    ChangeSignal selectionChanged_;
    ViewOptions options_;
    CListColumnAutoSize fitter_;
    std::vector<GroupEntry> groups_;
    int nextGroupId_ = 0;
    std::vector<ColumnInfo> columns_;
    std::vector<ColumnDescriptor> descriptors_;
    // Per plain-view column, the width this view last gave it; -1 once the width is the user's.
    std::vector<int> ownWidths_;
    // Per plain-view column, the width its title and texts need, never less while the columns last.
    std::vector<int> fitWidths_;
    int stretchColumn_ = -1;  // the plain view's column with the largest given width
    WidestColumnTexts batchTexts_;
    int batchDepth_ = 0;
    bool groupView_ = false;
    bool filling_ = false;
    bool updatePending_ = false;
    int textsStaleFrom_ = -1;      // the first row whose texts wait for the end of the removals
    bool selectionMoved_ = false;  // by the removals, not yet announced
    bool focusMoved_ = false;
    std::vector<boost::signals2::scoped_connection> connections_;
};
