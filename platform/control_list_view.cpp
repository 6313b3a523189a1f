// The report list view. Items, texts, data and state live here; the tree widget shows them, and
// the user's selection changes come back through the same state changes the program makes, so
// both raise LVN_ITEMCHANGED the same way: items losing state first, then items gaining it.

#include "platform/qt_control.h"
#include "platform/gdi_qt.h"
#include "platform/image_list_qt.h"
#include "platform/qt_window_classes.h"
#include "platform/win_list_view.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QPainter>
#include <QTreeWidget>

#include <functional>

#include <cstring>
#include <vector>

namespace {

// The column header of a report list view: a window of its own that answers for the columns.
constexpr const wchar_t* kHeaderClass = L"SysHeader32";
// Defined after ListViewControl, because it calls that class's ColumnCount.
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The rows' widget, which asks its control about custom drawing as it paints.
class ListTree final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Stage, painter (null: measure only), row (-1 for the whole list), rectangle; the answer.
    std::function<LRESULT(DWORD, QPainter*, int, const QRect&)> customDraw;

protected:
    // Asks about the whole list before the base class paints. The base class calls drawRow for the
    // rows, and drawRow reads the answer kept in paintAnswer_, so the question has to come first.
    void paintEvent(QPaintEvent* e) override {
        paintAnswer_ = customDraw ? customDraw(CDDS_PREPAINT, nullptr, -1, viewport()->rect()) : CDRF_DODEFAULT;
        QTreeWidget::paintEvent(e);
        if (customDraw && (paintAnswer_ & CDRF_NOTIFYPOSTPAINT)) {
            // Opened only after the base class has finished, since Qt allows one active painter on
            // a widget at a time.
            QPainter painter(viewport());
            customDraw(CDDS_POSTPAINT, &painter, -1, viewport()->rect());
        }
    }
    // Draws a row plainly unless the answer for the whole list asked for per-row calls. Otherwise
    // the row's own answer decides whether the default drawing runs and whether a second call
    // follows it.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!customDraw || !(paintAnswer_ & CDRF_NOTIFYITEMDRAW)) {
            QTreeWidget::drawRow(painter, option, index);
            return;
        }
        LRESULT answer = customDraw(CDDS_ITEMPREPAINT, painter, index.row(), option.rect);
        if (!(answer & CDRF_SKIPDEFAULT)) QTreeWidget::drawRow(painter, option, index);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            // The same painter goes on to the next rows, so a pen, font or clip changed in the
            // post-paint call must not stay in it.
            painter->save();
            customDraw(CDDS_ITEMPOSTPAINT, painter, index.row(), option.rect);
            painter->restore();
        }
    }

private:
    // The answer to the latest CDDS_PREPAINT, valid for the paint in progress.
    LRESULT paintAnswer_ = CDRF_DODEFAULT;
};

// Holds the columns and items and treats the tree as a view of them. Messages change the vectors
// first, then the Sync methods copy the result into the tree under a SyncGuard. A selection made
// in the tree goes the other way, through ApplySelection into SetState, the same method
// LVM_SETITEMSTATE uses. Row numbers in the tree and in items_ must stay equal, so inserting and
// deleting touch both. Notifications run the parent's code, which may send messages back, so
// indexes are checked again after several of them.
class ListViewControl final : public QtControl {
public:
    struct Item {
        // Indexed by column and possibly shorter than the column list; a missing entry reads as
        // empty text.
        std::vector<std::wstring> texts;
        // The caller's value, handed back as lParam in item notifications.
        LPARAM data = 0;
        // LVIS_ bits. This is the state that messages report, not the tree's own selection.
        UINT state = 0;
        int image = -1;
    };
    struct Column {
        std::wstring text;
        int width = 100;
        int format = LVCFMT_LEFT;
    };

    QWidget* MakeWidget(QWidget* parent) override {
        auto* tree = new ListTree(parent);
        tree->customDraw = [this](DWORD stage, QPainter* painter, int row, const QRect& r) {
            return CustomDraw(stage, painter, row, r);
        };
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        tree->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, [this, tree] {
            // Changes the control itself makes to the tree must not return as if the user had made
            // them.
            if (syncing) return;
            // The selection is copied into flags by row before anything is sent, because
            // ApplySelection notifies the parent, which may change the tree.
            std::vector<bool> selected(items_.size(), false);
            for (auto* row : tree->selectedItems()) {
                int index = tree->indexOfTopLevelItem(row);
                if (index >= 0 && index < static_cast<int>(selected.size())) selected[static_cast<std::size_t>(index)] = true;
            }
            int focused = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
            ApplySelection(selected, focused);
        });
        tree->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        if (style & LVS_NOSCROLL) {
            tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [this, tree](QTreeWidgetItem* row, int) {
            NMHDR hdr;
            Notify(hdr, NM_DBLCLK);
            // With LVS_EX_ONECLICKACTIVATE the single click already activates the row, so a double
            // click then sends only NM_DBLCLK from here.
            if (!(exStyle_ & LVS_EX_ONECLICKACTIVATE)) Activate(tree->indexOfTopLevelItem(row));
        });
        QObject::connect(tree, &QTreeWidget::itemClicked, [this, tree](QTreeWidgetItem* row, int) {
            if (exStyle_ & LVS_EX_ONECLICKACTIVATE) Activate(tree->indexOfTopLevelItem(row));
        });
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, [this](int column) {
            NMLISTVIEW nm;
            nm.iItem = -1;
            nm.iSubItem = column;
            Notify(nm.hdr, LVN_COLUMNCLICK);
        });
        // Tree() reads widget, so it must be set before SyncAll. SyncAll then shows the items and
        // columns that were added before the tree existed.
        widget = tree;
        SyncAll();
        return tree;
    }

    // Null when there is no tree. Callers then change only the stored data, and SyncAll fills the
    // tree once it is made.
    QTreeWidget* Tree() const { return qobject_cast<QTreeWidget*>(widget.data()); }

    void Activate(int row) {
        // indexOfTopLevelItem gives -1 for a row that is not in the tree.
        if (row < 0) return;
        NMITEMACTIVATE nm;
        nm.iItem = row;
        Notify(nm.hdr, LVN_ITEMACTIVATE);
    }

    void SyncColumns() {
        QTreeWidget* tree = Tree();
        if (!tree) return;
        SyncGuard guard(this);
        QStringList labels;
        for (auto& c : columns_) labels << QString::fromStdWString(c.text);
        // At least one column is kept, so items added before the first column still have a place
        // for their text.
        tree->setColumnCount(std::max<int>(1, static_cast<int>(columns_.size())));
        tree->setHeaderLabels(labels);
        for (std::size_t i = 0; i < columns_.size(); ++i) tree->setColumnWidth(static_cast<int>(i), columns_[i].width);
    }

    // Copies one item into its existing row. The index must be valid in items_; a row the tree
    // does not have is skipped, which is why rows are added to the tree before this is called.
    void SyncRow(int index) {
        QTreeWidget* tree = Tree();
        if (!tree) return;
        // setSelected below would otherwise raise itemSelectionChanged and feed a half-updated
        // selection back into the items.
        SyncGuard guard(this);
        QTreeWidgetItem* row = tree->topLevelItem(index);
        if (!row) return;
        const Item& item = items_[static_cast<std::size_t>(index)];
        for (std::size_t c = 0; c < std::max<std::size_t>(1, columns_.size()); ++c) {
            // Columns past the item's texts are blanked. With three columns and one text, columns
            // 1 and 2 become empty, which also removes text left from an earlier state.
            row->setText(static_cast<int>(c), c < item.texts.size() ? QString::fromStdWString(item.texts[c]) : QString());
            int fmt = c < columns_.size() ? columns_[c].format : LVCFMT_LEFT;
            row->setTextAlignment(static_cast<int>(c), fmt == LVCFMT_RIGHT ? Qt::AlignRight | Qt::AlignVCenter
                                                       : fmt == LVCFMT_CENTER ? Qt::AlignCenter
                                                                              : Qt::AlignLeft | Qt::AlignVCenter);
        }
        // Report rows show the small images, in the first column.
        QPixmap image = qtgdi::ImageListImage(images_[LVSIL_SMALL], item.image);
        // An empty icon is set when there is no image, so that an earlier one goes away.
        row->setIcon(0, image.isNull() ? QIcon() : QIcon(image));
        row->setSelected(item.state & LVIS_SELECTED);
        // NoUpdate moves the current row only; without it the tree would also change the selection
        // to follow.
        if (item.state & LVIS_FOCUSED) tree->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    }

    // Selection and focus of every row in one step.
    void SyncSelection() {
        // Builds one selection out of runs of neighbouring selected items and hands it to the tree
        // in a single call. The tree must already have a row for each item.
        QTreeWidget* tree = Tree();
        if (!tree) return;
        SyncGuard guard(this);
        QAbstractItemModel* model = tree->model();
        const int count = static_cast<int>(items_.size());
        // At least 0, matching the single column SyncColumns keeps when there are none.
        const int lastColumn = std::max(1, static_cast<int>(columns_.size())) - 1;
        QItemSelection selection;
        int runStart = -1;
        int focused = -1;
        // Runs one step past the last item so that a run reaching the end is closed too. With four
        // items and 1 to 3 selected, the run starts at 1 and is added as rows 1 to 3 when i is 4.
        for (int i = 0; i <= count; ++i) {
            const bool selected = i < count && (items_[static_cast<std::size_t>(i)].state & LVIS_SELECTED);
            if (i < count && (items_[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)) focused = i;
            if (selected && runStart < 0) runStart = i;
            if (!selected && runStart >= 0) {
                selection.select(model->index(runStart, 0), model->index(i - 1, lastColumn));
                runStart = -1;
            }
        }
        // ClearAndSelect replaces the old selection, so rows that lost the state need no call of
        // their own.
        tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (focused >= 0) tree->setCurrentItem(tree->topLevelItem(focused), 0, QItemSelectionModel::NoUpdate);
    }

    // Rebuilds the tree from the stored columns and items. Columns come first, because SyncRow
    // writes its texts by column.
    void SyncAll() {
        QTreeWidget* tree = Tree();
        if (!tree) return;
        SyncColumns();
        // Clearing the tree changes its selection; unguarded, that would clear the selected state
        // in items_ before the rows are filled again.
        SyncGuard guard(this);
        tree->clear();
        // Empty rows go in first, since SyncRow looks a row up by index.
        for (std::size_t i = 0; i < items_.size(); ++i) tree->addTopLevelItem(new QTreeWidgetItem);
        for (std::size_t i = 0; i < items_.size(); ++i) SyncRow(static_cast<int>(i));
    }

    // Changes the state bits of one item, with LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED.
    void SetState(int index, UINT state, UINT mask) {
        // The index must be valid; callers check it.
        Item& item = items_[static_cast<std::size_t>(index)];
        // Only bits in mask change. With focused (1) and selected (2) both set, state 0 and mask 2
        // give (3 & ~2) | (0 & 2) = 1, so the focus stays.
        UINT now = (item.state & ~mask) | (state & mask);
        // No change means no notification. This lets ApplySelection pass over every row, including
        // those already in the wanted state.
        if (now == item.state) return;
        NMLISTVIEW nm;
        nm.iItem = index;
        nm.uOldState = item.state;
        nm.uNewState = now;
        nm.uChanged = LVIF_STATE;
        nm.lParam = item.data;
        if (Notify(nm.hdr, LVN_ITEMCHANGING)) return;
        // One item has the focus at a time, so the others give it up before this one gains it. The
        // nested calls only clear the bit and therefore do not come back into this branch.
        if ((now & LVIS_FOCUSED) && !(item.state & LVIS_FOCUSED)) {
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (static_cast<int>(i) != index && (items_[i].state & LVIS_FOCUSED)) SetState(static_cast<int>(i), 0, LVIS_FOCUSED);
        }
        if (static_cast<std::size_t>(index) >= items_.size()) return;  // the parent may have deleted it
        // Looked up again because the notifications above may have changed items_, leaving the
        // earlier reference stale.
        Item& again = items_[static_cast<std::size_t>(index)];
        // The old state is read again too, as a handler may have changed it since
        // LVN_ITEMCHANGING.
        nm.uOldState = again.state;
        again.state = now;
        // During a change to all items SyncSelection updates the tree once at the end.
        if (!batching_) SyncRow(index);
        nm.uNewState = now;
        Notify(nm.hdr, LVN_ITEMCHANGED);
    }

    // Two passes give the order of notifications the parent sees. If item 2 was selected and the
    // user clicks item 5, item 2 loses its selection in the first pass, then item 5 gains
    // selection and focus in the second. Both loops test items_.size() on each step, because a
    // handler may delete items on the way.
    void ApplySelection(const std::vector<bool>& selected, int focused) {
        for (std::size_t i = 0; i < items_.size() && i < selected.size(); ++i)
            if (!selected[i] && (items_[i].state & LVIS_SELECTED)) SetState(static_cast<int>(i), 0, LVIS_SELECTED);
        for (std::size_t i = 0; i < items_.size() && i < selected.size(); ++i) {
            UINT want = (selected[i] ? LVIS_SELECTED : 0) | (static_cast<int>(i) == focused ? LVIS_FOCUSED : 0);
            // The focus bit is in the mask only for the focused row; SetState takes it from the
            // previous holder. With focused at -1 no row's focus is touched.
            UINT mask = LVIS_SELECTED | (static_cast<int>(i) == focused ? LVIS_FOCUSED : 0);
            SetState(static_cast<int>(i), want, mask);
        }
    }

    // The index is unsigned, so a negative one converted to WPARAM becomes very large and fails
    // the test.
    bool Valid(WPARAM index) const { return index < items_.size(); }

    // Turns one paint stage into NM_CUSTOMDRAW and returns the parent's answer, which ListTree
    // reads as CDRF_ bits. Row -1 stands for the whole list and leaves the item fields unset.
    LRESULT CustomDraw(DWORD stage, QPainter* painter, int row, const QRect& r) {
        NMLVCUSTOMDRAW nm;
        nm.nmcd.dwDrawStage = stage;
        // QRect's right and bottom are the last pixels inside, while RECT's lie just past them. A
        // rectangle 100 wide at 0 has right() 99 and becomes 100 here.
        nm.nmcd.rc = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        if (row >= 0 && Valid(static_cast<WPARAM>(row))) {
            nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
            nm.nmcd.lItemlParam = items_[static_cast<std::size_t>(row)].data;
        }
        nm.nmcd.hdc = qtgdi::PainterDc(hwnd, painter);
        LRESULT answer = Notify(nm.nmcd.hdr, NM_CUSTOMDRAW);
        // The device context lasts for this one notification, and the answer is saved before it is
        // released.
        ReleaseDC(hwnd, nm.nmcd.hdc);
        return answer;
    }

    // Shared by LVM_SETITEMW and LVM_SETITEMTEXTW. Only fields named in the mask are stored, and a
    // null text pointer leaves the old text.
    LRESULT SetItem(const LVITEMW& lv) {
        if (lv.iItem < 0 || !Valid(static_cast<WPARAM>(lv.iItem))) return FALSE;
        Item& item = items_[static_cast<std::size_t>(lv.iItem)];
        if ((lv.mask & LVIF_TEXT) && lv.pszText) {
            // Grows the texts up to the wanted column. Setting column 2 on an item with one text
            // makes three, with column 1 empty.
            if (item.texts.size() <= static_cast<std::size_t>(lv.iSubItem)) item.texts.resize(static_cast<std::size_t>(lv.iSubItem) + 1);
            item.texts[static_cast<std::size_t>(lv.iSubItem)] = lv.pszText;
        }
        // Data and image belong to the item as a whole, so they are taken only with column 0.
        if (lv.iSubItem == 0) {
            if (lv.mask & LVIF_PARAM) item.data = lv.lParam;
            if (lv.mask & LVIF_IMAGE) item.image = lv.iImage;
        }
        SyncRow(lv.iItem);
        // State goes last, so the parent sees the new text and data when it is notified. The item
        // reference is not used afterwards, since the parent may have removed the item.
        if ((lv.mask & LVIF_STATE) && lv.iSubItem == 0) SetState(lv.iItem, lv.state, lv.stateMask);
        return TRUE;
    }

    void CopyText(const std::wstring& text, wchar_t* buffer, int size) {
        if (!buffer || size <= 0) return;
        // The size counts the closing zero. A buffer of 4 takes "hel" from "hello" and then the
        // terminator.
        std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
        std::wmemcpy(buffer, text.data(), n);
        buffer[n] = L'\0';
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LVM_INSERTCOLUMNW: {
            auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!col) return -1;
            Column c;
            if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
            if (col->mask & LVCF_WIDTH) c.width = col->cx;
            // The low two bits hold the alignment, which is all SyncRow compares.
            if (col->mask & LVCF_FMT) c.format = col->fmt & 3;
            // A position past the end appends the column; the position really used is returned.
            auto at = std::min<std::size_t>(wParam, columns_.size());
            columns_.insert(columns_.begin() + static_cast<long>(at), c);
            // Texts move along with their columns. Inserting at 1 turns a, b, c into a, empty, b,
            // c; items whose texts stop before that column need no change.
            for (auto& item : items_)
                if (item.texts.size() > at && at > 0) item.texts.insert(item.texts.begin() + static_cast<long>(at), L"");
            SyncAll();
            return static_cast<LRESULT>(at);
        }
        case LVM_DELETECOLUMN:
            if (wParam >= columns_.size()) return FALSE;
            columns_.erase(columns_.begin() + static_cast<long>(wParam));
            SyncAll();
            return TRUE;
        case LVM_GETCOLUMNWIDTH: return wParam < columns_.size() ? columns_[wParam].width : 0;
        case LVM_SETCOLUMNWIDTH:
            if (wParam >= columns_.size()) return FALSE;
            columns_[wParam].width = static_cast<int>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
            SyncColumns();
            return TRUE;
        case LVM_INSERTITEMW: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            // A new item starts with column 0, so a request naming another column is refused.
            if (!lv || lv->iSubItem != 0) return -1;
            // With three items, position 1000 becomes 3 and appends, while a negative one becomes
            // 0.
            int at = std::clamp(lv->iItem, 0, static_cast<int>(items_.size()));
            Item item;
            if ((lv->mask & LVIF_TEXT) && lv->pszText) item.texts.push_back(lv->pszText);
            if (lv->mask & LVIF_PARAM) item.data = lv->lParam;
            if (lv->mask & LVIF_IMAGE) item.image = lv->iImage;
            // The starting state is stored directly, so inserting a selected item sends no
            // LVN_ITEMCHANGED.
            if (lv->mask & LVIF_STATE) item.state = lv->state & lv->stateMask;
            items_.insert(items_.begin() + at, item);
            if (QTreeWidget* tree = Tree()) {
                SyncGuard guard(this);
                // The empty row goes in at the same index as the item, keeping both lists in step
                // before SyncRow fills it.
                tree->insertTopLevelItem(at, new QTreeWidgetItem);
            }
            SyncRow(at);
            return at;
        }
        case LVM_SETITEMW: return lParam ? SetItem(*reinterpret_cast<const LVITEMW*>(lParam)) : FALSE;
        case LVM_SETITEMTEXTW: {
            if (!lParam) return FALSE;
            // Works on a copy, since the caller's structure is const. The row comes from wParam
            // and the mask is forced to text, so the caller need set only iSubItem and pszText.
            LVITEMW lv = *reinterpret_cast<const LVITEMW*>(lParam);
            lv.iItem = static_cast<int>(wParam);
            lv.mask = LVIF_TEXT;
            return SetItem(lv);
        }
        case LVM_GETITEMW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            if (!lv || lv->iItem < 0 || !Valid(static_cast<WPARAM>(lv->iItem))) return FALSE;
            const Item& item = items_[static_cast<std::size_t>(lv->iItem)];
            if (lv->mask & LVIF_TEXT) {
                auto sub = static_cast<std::size_t>(lv->iSubItem);
                CopyText(sub < item.texts.size() ? item.texts[sub] : L"", lv->pszText, lv->cchTextMax);
            }
            if (lv->mask & LVIF_PARAM) lv->lParam = item.data;
            if (lv->mask & LVIF_IMAGE) lv->iImage = item.image;
            if (lv->mask & LVIF_STATE) lv->state = item.state & lv->stateMask;
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            if (!lv || !Valid(wParam)) return 0;
            const Item& item = items_[wParam];
            auto sub = static_cast<std::size_t>(lv->iSubItem);
            std::wstring text = sub < item.texts.size() ? item.texts[sub] : L"";
            CopyText(text, lv->pszText, lv->cchTextMax);
            // Returns the number of characters copied, without the terminator: 3 for a text of 5
            // and a buffer of 4, and 0 for a buffer of size 0.
            return static_cast<LRESULT>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(lv->cchTextMax - 1, 0))));
        }
        case LVM_SETITEMSTATE: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) return FALSE;
            auto index = static_cast<LRESULT>(static_cast<std::intptr_t>(wParam));
            // An index of -1 addresses every item.
            if (static_cast<int>(index) == -1) {
                // Every item still gets its own notifications, but the widget is brought up to date
                // once: selecting rows one by one in the tree costs time for each row already selected.
                batching_ = true;
                for (std::size_t i = 0; i < items_.size(); ++i) SetState(static_cast<int>(i), lv->state, lv->stateMask);
                batching_ = false;
                // Runs after the loop, when all states are final; SetState left the tree alone
                // while batching_ was set.
                SyncSelection();
                return TRUE;
            }
            if (!Valid(wParam)) return FALSE;
            SetState(static_cast<int>(wParam), lv->state, lv->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE: return Valid(wParam) ? static_cast<LRESULT>(items_[wParam].state & static_cast<UINT>(lParam)) : 0;
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case LVM_GETSELECTEDCOUNT: {
            LRESULT n = 0;
            for (auto& item : items_) n += (item.state & LVIS_SELECTED) ? 1 : 0;
            return n;
        }
        case LVM_GETNEXTITEM: {
            // The search begins after the given item, so -1 starts it at item 0.
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            // The LVNI_ bits have the same values as the matching LVIS_ bits and can be compared
            // with the state directly. When both are asked for, an item needs both; when neither
            // is, the next item matches.
            UINT want = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
            for (int i = start + 1; i < static_cast<int>(items_.size()); ++i)
                if ((items_[static_cast<std::size_t>(i)].state & want) == want) return i;
            return -1;
        }
        case LVM_FINDITEMW: {
            auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
            if (!find) return -1;
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            // Starts after the given item, as LVM_GETNEXTITEM does. A match on data or on the
            // whole first text, ignoring case, is enough when its flag is set.
            for (int i = start + 1; i < static_cast<int>(items_.size()); ++i) {
                const Item& item = items_[static_cast<std::size_t>(i)];
                if ((find->flags & LVFI_PARAM) && item.data == find->lParam) return i;
                if ((find->flags & LVFI_STRING) && find->psz && !item.texts.empty() &&
                    QString::fromStdWString(item.texts[0]).compare(QString::fromWCharArray(find->psz), Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        }
        case LVM_DELETEITEM: {
            if (!Valid(wParam)) return FALSE;
            NMLISTVIEW nm;
            nm.iItem = static_cast<int>(wParam);
            nm.lParam = items_[wParam].data;
            // Sent while the item still exists, so the parent can read it and release what its
            // data refers to.
            Notify(nm.hdr, LVN_DELETEITEM);
            // The handler may have deleted items itself, so the index is tested again.
            if (!Valid(wParam)) return FALSE;
            items_.erase(items_.begin() + static_cast<long>(wParam));
            if (QTreeWidget* tree = Tree()) {
                // Taking a selected row out changes the tree's selection, which must not be
                // reported as a user action.
                SyncGuard guard(this);
                // takeTopLevelItem hands the row over to the caller, so it is deleted here.
                delete tree->takeTopLevelItem(static_cast<int>(wParam));
            }
            return TRUE;
        }
        case LVM_DELETEALLITEMS: {
            NMLISTVIEW nm;
            nm.iItem = -1;
            // A non-zero answer asks for no LVN_DELETEITEM per item.
            bool each = !Notify(nm.hdr, LVN_DELETEALLITEMS);
            if (each) {
                // A copy is walked, so that messages sent by a handler cannot disturb the loop.
                // The items themselves go only after the parent has been told about them.
                std::vector<Item> gone = items_;
                for (std::size_t i = 0; i < gone.size(); ++i) {
                    NMLISTVIEW one;
                    one.iItem = static_cast<int>(i);
                    one.lParam = gone[i].data;
                    Notify(one.hdr, LVN_DELETEITEM);
                }
            }
            items_.clear();
            SyncAll();
            return TRUE;
        }
        case LVM_ENSUREVISIBLE:
            if (!Valid(wParam)) return FALSE;
            if (QTreeWidget* tree = Tree()) tree->scrollToItem(tree->topLevelItem(static_cast<int>(wParam)));
            return TRUE;
        case LVM_GETTOPINDEX: {
            QTreeWidget* tree = Tree();
            if (!tree) return 0;
            // The position is relative to the viewport, so this is the first visible row; an empty
            // list gives 0.
            QTreeWidgetItem* top = tree->itemAt(0, 0);
            return top ? tree->indexOfTopLevelItem(top) : 0;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = exStyle_;
            // A zero mask means that all bits are replaced. With mask 0x20 and lParam 0, only that
            // bit is cleared.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(exStyle_);
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            QTreeWidget* tree = Tree();
            if (!rect || !tree || !Valid(wParam) || rect->top < 0 || rect->top >= std::max(1, ColumnCount())) return FALSE;
            // On entry rect->top holds the column number, so it is read here before the result
            // overwrites the rectangle.
            QRect r = tree->visualRect(tree->model()->index(static_cast<int>(wParam), rect->top));
            *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            return TRUE;
        }
        case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(images_[wParam]) : 0;
        case LVM_SETIMAGELIST: {
            if (wParam > LVSIL_STATE) return 0;
            // The previous list is returned and not destroyed, so it passes to the caller.
            HIMAGELIST old = images_[wParam];
            images_[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
            // Only the small images appear in the rows, so the other lists are just stored.
            if (wParam == LVSIL_SMALL) {
                if (QTreeWidget* tree = Tree()) {
                    QSize size = qtgdi::ImageListSize(images_[wParam]);
                    if (size.isValid()) tree->setIconSize(size);
                }
                for (std::size_t i = 0; i < items_.size(); ++i) SyncRow(static_cast<int>(i));
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_NCDESTROY:
            // The control owns its image lists unless LVS_SHAREIMAGELISTS is set, in which case
            // they must outlive it.
            if (!(style & LVS_SHAREIMAGELISTS))
                for (HIMAGELIST& list : images_) {
                    if (list) ImageList_Destroy(list);
                    list = nullptr;
                }
            return QtControl::Proc(msg, wParam, lParam);
        // Claims arrow keys and characters, so dialog keyboard handling leaves them to the list.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LVM_GETHEADER: {
            // Made on first request and made again if the window has gone. It has no size and is
            // not visible; being a child is what lets HeaderProc find this control.
            if (!IsWindow(header_))
                header_ = CreateWindowExW(0, kHeaderClass, L"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
            return reinterpret_cast<LRESULT>(header_);
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

    int ColumnCount() const { return static_cast<int>(columns_.size()); }

private:
    HWND header_ = nullptr;
    HIMAGELIST images_[3] = {};  // by LVSIL_
    std::vector<Column> columns_;
    // The index here is also the row index in the tree.
    std::vector<Item> items_;
    bool batching_ = false;  // true while one message changes the state of every item
    DWORD exStyle_ = 0;
};

// The header keeps no columns of its own: it finds the control of its parent window and asks it.
// The count is -1 when the parent is not a list view.
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == HDM_GETITEMCOUNT) {
        auto* list = dynamic_cast<ListViewControl*>(qtcontrol::Find(GetParent(hwnd)));
        return list ? list->ColumnCount() : -1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterListViewClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ListViewControl>;
    wc.lpszClassName = WC_LISTVIEW;
    RegisterClassExW(&wc);
    // The same structure is reused for the header class, which needs only another procedure and
    // name.
    wc.lpfnWndProc = HeaderProc;
    wc.lpszClassName = kHeaderClass;
    RegisterClassExW(&wc);
}
