// The report list view. Items, texts, data and state live here; the tree widget shows them, and
// the user's selection changes come back through the same state changes the program makes, so
// both raise LVN_ITEMCHANGED the same way: items losing state first, then items gaining it.

#include "platform/display/gdi_qt.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_list_view.h"
#include "platform/gap_vector.h"
#include "platform/window_geometry.h"
#include "platform/window_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include <cstring>
#include <vector>

namespace {

// The column header of a report list view: a window of its own that answers for the columns.
constexpr const wchar_t* kHeaderClass = L"SysHeader32";
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The rows' widget, which asks its control about custom drawing as it paints.
class ListTree final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Stage, painter (null: measure only), row (-1 for the whole list), rectangle; the answer.
    std::function<LRESULT(DWORD, QPainter*, int, const QRect&)> customDraw;
    // The list's row of a widget index; -1 for a group's header.
    std::function<int(const QModelIndex&)> rowOf;

    QModelIndex IndexOf(const QTreeWidgetItem* item, int column) const {
        return indexFromItem(item, column);
    }
    // Brings the scroll range up to date with the rows now (Qt lays them out later by itself).
    void LayOut() { executeDelayedItemsLayout(); }
    // Told when the rows' area changed size: the list was sized, or a scroll bar came or went.
    std::function<void()> viewportResized;
    // What the frame and the shown scroll bars take of the widget's size; the header is part of
    // the rows' side, as a report list's client area holds it. Known before the widget is shown
    // and lays its viewport out.
    QSize NonClientSize() const {
        const int frame = 2 * frameWidth();
        const QScrollBar* vertical = verticalScrollBar();
        const QScrollBar* horizontal = horizontalScrollBar();
        return {frame + (vertical->isVisibleTo(this) ? vertical->sizeHint().width() : 0),
                frame + (horizontal->isVisibleTo(this) ? horizontal->sizeHint().height() : 0)};
    }

protected:
    // A right press below the rows selects none at once, as a left one does. Qt would wait for
    // the release, but the press has asked for the context menu by then, and a menu that opens
    // before the release arrives takes it: the menu would act on rows the user let go of.
    void mousePressEvent(QMouseEvent* e) override {
        const Qt::KeyboardModifiers extending = Qt::ShiftModifier | Qt::ControlModifier;
        if (e->button() == Qt::RightButton && !(e->modifiers() & extending) &&
            selectionMode() == ExtendedSelection && !indexAt(e->position().toPoint()).isValid())
            clearSelection();
        QTreeWidget::mousePressEvent(e);
    }
    bool viewportEvent(QEvent* e) override {
        const bool handled = QTreeWidget::viewportEvent(e);
        if (e->type() == QEvent::Resize && viewportResized) viewportResized();
        return handled;
    }
    void paintEvent(QPaintEvent* e) override {
        paintAnswer_ = customDraw ? customDraw(CDDS_PREPAINT, nullptr, -1, viewport()->rect())
                                  : CDRF_DODEFAULT;
        QTreeWidget::paintEvent(e);
        if (customDraw && (paintAnswer_ & CDRF_NOTIFYPOSTPAINT)) {
            QPainter painter(viewport());
            customDraw(CDDS_POSTPAINT, &painter, -1, viewport()->rect());
        }
    }
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        if (!customDraw || !(paintAnswer_ & CDRF_NOTIFYITEMDRAW)) {
            QTreeWidget::drawRow(painter, option, index);
            return;
        }
        const int row = rowOf ? rowOf(index) : index.row();
        if (row < 0) {
            QTreeWidget::drawRow(painter, option, index);
            return;
        }
        LRESULT answer = customDraw(CDDS_ITEMPREPAINT, painter, row, option.rect);
        if (!(answer & CDRF_SKIPDEFAULT)) QTreeWidget::drawRow(painter, option, index);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            painter->save();
            customDraw(CDDS_ITEMPOSTPAINT, painter, row, option.rect);
            painter->restore();
        }
    }

private:
    LRESULT paintAnswer_ = CDRF_DODEFAULT;
};

// Aligns each cell's text as its column's format says, so that rows need not carry an alignment
// per cell. Every row is as high as the list's rows are (the text with room for its accents, and
// the small images when the list has them), whichever row comes first: Qt sizes all rows after
// the first, which may be one without an image.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(QTreeView* view, std::function<Qt::Alignment(const QModelIndex&)> alignmentOf)
        : QStyledItemDelegate(view), view_(view), alignmentOf_(std::move(alignmentOf)) {}
    // The control is going while its widget may still lay rows out.
    void Forget() { alignmentOf_ = nullptr; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(
            std::max({size.height(), option.fontMetrics.height() + 4, view_->iconSize().height()}));
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (alignmentOf_) option->displayAlignment = alignmentOf_(index);
    }

private:
    QTreeView* view_;
    std::function<Qt::Alignment(const QModelIndex&)> alignmentOf_;
};

class ListViewControl final : public QtControl {
public:
    struct Item {
        std::vector<std::wstring> texts;
        LPARAM data = 0;
        UINT state = 0;
        int image = -1;
        int group = I_GROUPIDNONE;
    };
    struct Group {
        int id = 0;
        std::wstring header;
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
        tree->rowOf = [this](const QModelIndex& index) { return RowOf(index); };
        tree->setItemDelegate(new CellDelegate(tree, [this](const QModelIndex& index) {
            // A group's header keeps to the left.
            const int column = index.column();
            const int fmt = RowOf(index) >= 0 && column < ColumnCount()
                                ? columns_[static_cast<std::size_t>(column)].format
                                : LVCFMT_LEFT;
            return fmt == LVCFMT_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                   : fmt == LVCFMT_CENTER ? Qt::AlignCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter;
        }));
        tree->setRootIsDecorated(false);
        tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        tree->setUniformRowHeights(true);
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        tree->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, [this, tree] {
            // While deleted rows wait to leave the widget its rows are not the list's: the list's
            // selection comes back with them.
            if (syncing || DeletionsWait()) return;
            // Rows that wait to be shown keep their state.
            std::vector<bool> selected(items_.size(), false);
            const auto shown = static_cast<std::size_t>(tree->topLevelItemCount());
            for (std::size_t i = shown; !Grouped() && i < items_.size(); ++i)
                selected[i] = (items_[i].state & LVIS_SELECTED) != 0;
            for (auto* row : tree->selectedItems()) {
                int index = RowOf(row);
                if (index >= 0 && index < static_cast<int>(selected.size()))
                    selected[static_cast<std::size_t>(index)] = true;
            }
            int focused = tree->currentItem() ? RowOf(tree->currentItem()) : -1;
            ApplySelection(selected, focused);
        });
        // The keyboard may move the outline without selecting: the row it is on is the focused
        // one, which Enter activates.
        QObject::connect(
            tree, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
                const int index = now && !syncing && !DeletionsWait() ? RowOf(now) : -1;
                if (index >= 0 && Valid(static_cast<WPARAM>(index)) &&
                    !(items_[static_cast<std::size_t>(index)].state & LVIS_FOCUSED))
                    SetState(index, LVIS_FOCUSED, LVIS_FOCUSED);
            });
        tree->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
        if (style & LVS_NOSCROLL) {
            tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked,
                         [this, tree](QTreeWidgetItem* row, int) {
                             if (DeletionsWait()) return;
                             NMHDR hdr;
                             Notify(hdr, NM_DBLCLK);
                             if (!(exStyle_ & LVS_EX_ONECLICKACTIVATE))
                                 Activate(tree->indexOfTopLevelItem(row));
                         });
        QObject::connect(tree, &QTreeWidget::itemClicked, [this, tree](QTreeWidgetItem* row, int) {
            if ((exStyle_ & LVS_EX_ONECLICKACTIVATE) && !DeletionsWait())
                Activate(tree->indexOfTopLevelItem(row));
        });
        // The user's column widths are the list's, so that the program reads and keeps them; the
        // last column's stretch to the edge is the widget's layout, not a width of its own.
        resized_ = QObject::connect(
            tree->header(), &QHeaderView::sectionResized, [this, tree](int column, int, int size) {
                if (syncing || column < 0 || static_cast<std::size_t>(column) >= columns_.size())
                    return;
                if (tree->header()->stretchLastSection() && column == tree->header()->count() - 1)
                    return;
                columns_[static_cast<std::size_t>(column)].width = size;
            });
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, [this](int column) {
            NMLISTVIEW nm;
            nm.iItem = -1;
            nm.iSubItem = column;
            Notify(nm.hdr, LVN_COLUMNCLICK);
        });
        // The fitted columns of a list fill its client area, which holds no scroll bar: sized to
        // it, they never call for a horizontal one.
        tree->viewportResized = [this, tree] {
            const QSize taken = tree->NonClientSize();
            SetNonClientSize(hwnd, SIZE{taken.width(), taken.height()});
        };
        tree->viewportResized();
        widget = tree;
        SyncAll();
        return tree;
    }

    ListTree* Tree() const {
        return static_cast<ListTree*>(qobject_cast<QTreeWidget*>(widget.data()));
    }

    // Shown under group headers: the group view is on. The rows' widget items then hold their row
    // in Qt::UserRole and are rebuilt on every change of rows or groups (at once, or when redrawing
    // is turned back on).
    bool Grouped() const { return groupView_; }

    QTreeWidgetItem* RowItem(int index) const {
        ListTree* tree = Tree();
        if (!tree || index < 0) return nullptr;
        if (!Grouped()) return tree->topLevelItem(index);
        return static_cast<std::size_t>(index) < rowItems_.size()
                   ? rowItems_[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    int RowOf(const QTreeWidgetItem* item) const {
        ListTree* tree = Tree();
        if (!tree || !item) return -1;
        if (!Grouped()) return tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        QVariant row = item->data(0, Qt::UserRole);
        return row.isValid() ? row.toInt() : -1;
    }

    int RowOf(const QModelIndex& index) const {
        if (!index.isValid()) return -1;
        if (!Grouped()) return index.parent().isValid() ? -1 : index.row();
        QVariant row = index.siblingAtColumn(0).data(Qt::UserRole);
        return row.isValid() ? row.toInt() : -1;
    }

    // A change of rows or groups in the group view: the widget is rebuilt now, or when redrawing
    // is turned back on.
    void RowsChanged() {
        if (redraw_ || !Grouped()) {
            SyncAll();
        } else {
            stale_ = true;
            rowItems_.clear();
        }
    }

    int FocusedRow() const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].state & LVIS_FOCUSED) return static_cast<int>(i);
        return -1;
    }

    void Activate(int row) {
        if (row < 0) return;
        NMITEMACTIVATE nm;
        nm.iItem = row;
        Notify(nm.hdr, LVN_ITEMACTIVATE);
    }

    void SyncColumns() {
        ListTree* tree = Tree();
        if (!tree) return;
        SyncGuard guard(this);
        QStringList labels;
        for (auto& c : columns_) labels << QString::fromStdWString(c.text);
        tree->setColumnCount(std::max<int>(1, static_cast<int>(columns_.size())));
        tree->setHeaderLabels(labels);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            tree->setColumnWidth(static_cast<int>(i), columns_[i].width);
        const bool fixed = IsWindow(header_) &&
                           (GetWindowLongPtrW(header_, GWL_STYLE) & HDS_NOSIZING);
        tree->header()->setSectionResizeMode(fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    }

    // Texts and image of a row's widget item (the alignment is the column's).
    void FillRow(QTreeWidgetItem& row, const Item& item) const {
        // From the last column on, so that the item sizes its lists once.
        for (std::size_t c = std::max<std::size_t>(1, columns_.size()); c-- > 0;)
            row.setText(static_cast<int>(c),
                        c < item.texts.size() ? QString::fromStdWString(item.texts[c]) : QString());
        // Report rows show the small images, in the first column; a row that never had one stores
        // none.
        QPixmap image = qtgdi::ImageListImage(images_[LVSIL_SMALL], item.image);
        if (!image.isNull()) row.setIcon(0, QIcon(image));
        else if (!row.icon(0).isNull()) row.setIcon(0, QIcon());
    }

    void SyncRow(int index) {
        ListTree* tree = Tree();
        if (!tree) return;
        ShowDeletions();
        SyncGuard guard(this);
        QTreeWidgetItem* row = RowItem(index);
        if (!row) return;
        const Item& item = items_[static_cast<std::size_t>(index)];
        FillRow(*row, item);
        // Each change of a row's selection costs the widget's selection model a pass over the
        // ranges it holds: a row already as it should be is left alone.
        const bool selected = item.state & LVIS_SELECTED;
        if (row->isSelected() != selected) row->setSelected(selected);
        if (item.state & LVIS_FOCUSED) tree->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    }

    // One cell's new text: the rest of the row stays as it is.
    void SyncCell(int index, int column) {
        ShowDeletions();
        const Item& item = items_[static_cast<std::size_t>(index)];
        QTreeWidgetItem* row = RowItem(index);
        if (!row || column < 0 || column >= std::max(1, ColumnCount()) ||
            static_cast<std::size_t>(column) >= item.texts.size())
            return;
        SyncGuard guard(this);
        row->setText(column, QString::fromStdWString(item.texts[static_cast<std::size_t>(column)]));
    }

    bool DeletionsWait() const { return !deletedRows_.empty(); }

    // The widget's rows of the plain view that are shown, less those deleted since.
    int ShownRows() const {
        ListTree* tree = Tree();
        return tree ? tree->topLevelItemCount() - static_cast<int>(deletedRows_.size()) : 0;
    }

    // Rows deleted while redrawing is off leave the widget in one step, when redrawing resumes or
    // something asks the widget about rows: one by one, each would cost the widget a pass over its
    // rows and over the ranges of its selection. Each deletion named its row among the rows the
    // ones before it left; a tree of counts over the widget's rows finds which row that was.
    void ShowDeletions() {
        if (deletedRows_.empty()) return;
        std::vector<int> deleted;
        deleted.swap(deletedRows_);
        ListTree* tree = Tree();
        // In the group view the widget is built anew from the rows.
        if (!tree || Grouped()) return;
        SyncGuard guard(this);
        const int scroll = tree->verticalScrollBar()->value();
        QList<QTreeWidgetItem*> rows = tree->invisibleRootItem()->takeChildren();
        const int count = static_cast<int>(rows.size());
        // counts[i] (from 1) holds how many rows of a span ending at i are left.
        std::vector<int> counts(static_cast<std::size_t>(count) + 1, 0);
        for (int i = 1; i <= count; ++i) {
            counts[static_cast<std::size_t>(i)] += 1;
            const int up = i + (i & -i);
            if (up <= count)
                counts[static_cast<std::size_t>(up)] += counts[static_cast<std::size_t>(i)];
        }
        int top = 1;
        while (top * 2 <= count) top *= 2;
        for (int row : deleted) {
            // The (row + 1)-th row left.
            int at = 0;
            int rest = row + 1;
            for (int step = top; step > 0; step /= 2) {
                const int next = at + step;
                if (next <= count && counts[static_cast<std::size_t>(next)] < rest) {
                    at = next;
                    rest -= counts[static_cast<std::size_t>(next)];
                }
            }
            if (at >= count) continue;
            delete rows[at];
            rows[at] = nullptr;
            for (int i = at + 1; i <= count; i += i & -i) counts[static_cast<std::size_t>(i)] -= 1;
        }
        rows.removeAll(nullptr);
        tree->addTopLevelItems(rows);
        // Also brings in the rows that waited to be shown.
        SyncSelection();
        tree->LayOut();
        tree->verticalScrollBar()->setValue(scroll);
    }

    // Rows appended while redrawing is off have no widget items yet (in the plain view, the rows
    // from the widget's count of top-level items on); they join the widget in one step when
    // redrawing resumes or something asks the widget about rows. Adding them one by one would
    // cost the widget's bookkeeping once per row.
    void ShowWaitingRows() {
        ListTree* tree = Tree();
        if (!tree || Grouped()) return;
        ShowDeletions();
        const int shown = tree->topLevelItemCount();
        const int count = static_cast<int>(items_.size());
        if (shown >= count) return;
        QList<QTreeWidgetItem*> rows;
        rows.reserve(count - shown);
        for (int i = shown; i < count; ++i) {
            auto* row = new QTreeWidgetItem;
            FillRow(*row, items_[static_cast<std::size_t>(i)]);
            rows.append(row);
        }
        SyncGuard guard(this);
        tree->addTopLevelItems(rows);
        // One request for all of them: each request costs the selection model a pass over the
        // ranges it holds.
        int focused = -1;
        QItemSelection selection = SelectedRuns(shown, focused);
        if (!selection.isEmpty())
            tree->selectionModel()->select(selection,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (QTreeWidgetItem* current = RowItem(focused))
            tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }

    // The selected rows from first on, in runs of one range each; in the group view a row may sit
    // under another header than the row before it, so each row is a range of its own there.
    // focused gets the focused row among them, else is left as it is.
    QItemSelection SelectedRuns(int first, int& focused) const {
        QItemSelection selection;
        ListTree* tree = Tree();
        if (!tree) return selection;
        const int count = static_cast<int>(items_.size());
        const int lastColumn = std::max(1, static_cast<int>(columns_.size())) - 1;
        int runStart = -1;
        auto addRun = [&](int from, int to) {
            QTreeWidgetItem* fromRow = RowItem(from);
            QTreeWidgetItem* toRow = RowItem(to);
            if (fromRow && toRow)
                selection.select(tree->IndexOf(fromRow, 0), tree->IndexOf(toRow, lastColumn));
        };
        for (int i = first; i <= count; ++i) {
            const bool selected = i < count &&
                                  (items_[static_cast<std::size_t>(i)].state & LVIS_SELECTED);
            if (i < count && (items_[static_cast<std::size_t>(i)].state & LVIS_FOCUSED))
                focused = i;
            if (selected && Grouped()) {
                addRun(i, i);
                continue;
            }
            if (selected && runStart < 0) runStart = i;
            if (!selected && runStart >= 0) {
                addRun(runStart, i - 1);
                runStart = -1;
            }
        }
        return selection;
    }

    // Selection and focus of every row in one step.
    void SyncSelection() {
        ListTree* tree = Tree();
        if (!tree) return;
        ShowWaitingRows();
        SyncGuard guard(this);
        if (stale_) return;
        int focused = -1;
        const QItemSelection selection = SelectedRuns(0, focused);
        tree->selectionModel()->select(
            selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (QTreeWidgetItem* current = RowItem(focused))
            tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }

    void SyncAll() {
        ListTree* tree = Tree();
        if (!tree) return;
        SyncColumns();
        SyncGuard guard(this);
        const int scroll = tree->verticalScrollBar()->value();
        tree->clear();
        deletedRows_.clear();
        rowItems_.clear();
        stale_ = false;
        if (!Grouped()) {
            tree->setIndentation(20);
            for (std::size_t i = 0; i < items_.size(); ++i)
                tree->addTopLevelItem(new QTreeWidgetItem);
        } else {
            tree->setIndentation(0);
            rowItems_.assign(items_.size(), nullptr);
            for (const Group& group : groups_) {
                auto* header = new QTreeWidgetItem;
                header->setText(0, QString::fromStdWString(group.header));
                header->setFlags(Qt::ItemIsEnabled);
                QFont bold = header->font(0);
                bold.setBold(true);
                header->setFont(0, bold);
                tree->addTopLevelItem(header);
                header->setFirstColumnSpanned(true);
                for (std::size_t i = 0; i < items_.size(); ++i) {
                    if (items_[i].group != group.id) continue;
                    auto* row = new QTreeWidgetItem(header);
                    row->setData(0, Qt::UserRole, static_cast<int>(i));
                    rowItems_[i] = row;
                }
                header->setExpanded(true);
            }
        }
        for (std::size_t i = 0; i < items_.size(); ++i) SyncRow(static_cast<int>(i));
        tree->verticalScrollBar()->setValue(scroll);
    }

    // The vertical position, in pixels, with or without a widget.
    int ScrollPixels() {
        if (ListTree* tree = Tree()) {
            ShowWaitingRows();
            tree->LayOut();
            return tree->verticalScrollBar()->value();
        }
        return scrollY_;
    }

    int RowHeight() const {
        if (ListTree* tree = Tree()) {
            for (int i = 0; i < static_cast<int>(items_.size()); ++i)
                if (QTreeWidgetItem* item = RowItem(i)) {
                    int height = tree->visualItemRect(item).height();
                    if (height > 0) return height;
                    break;
                }
            int height = tree->fontMetrics().height() + 4;
            return std::max(height, qtgdi::ImageListSize(images_[LVSIL_SMALL]).height());
        }
        return kHeadlessRowHeight;
    }

    int ScrollPos(int bar) {
        if (bar != SB_VERT) return 0;
        if (Grouped()) return ScrollPixels();
        int height = RowHeight();
        return height > 0 ? ScrollPixels() / height : 0;
    }

    void Scroll(int dy) {
        if (!Grouped()) {
            // The report view scrolls by whole rows.
            int height = RowHeight();
            dy = height > 0 ? dy / height * height : 0;
        }
        if (ListTree* tree = Tree()) {
            ShowWaitingRows();
            tree->LayOut();
            tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + dy);
            return;
        }
        RECT client{};
        GetClientRect(hwnd, &client);
        int content = static_cast<int>(items_.size()) * kHeadlessRowHeight;
        scrollY_ = std::clamp(scrollY_ + dy, 0,
                              std::max(0, content - (client.bottom - client.top)));
    }

    // A text's extent in the list's font, without the cell's margins (LVM_GETSTRINGWIDTHW).
    int TextWidth(const std::wstring& text) const {
        QFontMetrics metrics = Tree() ? Tree()->fontMetrics() : QFontMetrics(QApplication::font());
        return metrics.horizontalAdvance(QString::fromStdWString(text));
    }

    // What LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER make of a column.
    int FittedWidth(std::size_t column, bool useHeader) const {
        constexpr int kPadding = 12;
        int width = 0;
        if (useHeader) width = TextWidth(columns_[column].text) + kPadding;
        for (const Item& item : items_) {
            if (column >= item.texts.size()) continue;
            width = std::max(width, TextWidth(item.texts[column]) + kPadding);
        }
        if (column == 0 && images_[LVSIL_SMALL])
            width += qtgdi::ImageListSize(images_[LVSIL_SMALL]).width() + 4;
        return width;
    }

    // Changes the state bits of one item, with LVN_ITEMCHANGING (which may refuse) and
    // LVN_ITEMCHANGED.
    void SetState(int index, UINT state, UINT mask) {
        Item& item = items_[static_cast<std::size_t>(index)];
        UINT now = (item.state & ~mask) | (state & mask);
        if (now == item.state) return;
        NMLISTVIEW nm;
        nm.iItem = index;
        nm.uOldState = item.state;
        nm.uNewState = now;
        nm.uChanged = LVIF_STATE;
        nm.lParam = item.data;
        if (Notify(nm.hdr, LVN_ITEMCHANGING)) return;
        if ((now & LVIS_FOCUSED) && !(item.state & LVIS_FOCUSED)) {
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (static_cast<int>(i) != index && (items_[i].state & LVIS_FOCUSED))
                    SetState(static_cast<int>(i), 0, LVIS_FOCUSED);
        }
        if (static_cast<std::size_t>(index) >= items_.size())
            return;  // the parent may have deleted it
        Item& again = items_[static_cast<std::size_t>(index)];
        nm.uOldState = again.state;
        again.state = now;
        if (!batching_) SyncRow(index);
        nm.uNewState = now;
        Notify(nm.hdr, LVN_ITEMCHANGED);
    }

    void ApplySelection(const std::vector<bool>& selected, int focused) {
        for (std::size_t i = 0; i < items_.size() && i < selected.size(); ++i)
            if (!selected[i] && (items_[i].state & LVIS_SELECTED))
                SetState(static_cast<int>(i), 0, LVIS_SELECTED);
        for (std::size_t i = 0; i < items_.size() && i < selected.size(); ++i) {
            UINT want = (selected[i] ? LVIS_SELECTED : 0) |
                        (static_cast<int>(i) == focused ? LVIS_FOCUSED : 0);
            UINT mask = LVIS_SELECTED | (static_cast<int>(i) == focused ? LVIS_FOCUSED : 0);
            SetState(static_cast<int>(i), want, mask);
        }
    }

    bool Valid(WPARAM index) const { return index < items_.size(); }

    LRESULT CustomDraw(DWORD stage, QPainter* painter, int row, const QRect& r) {
        NMLVCUSTOMDRAW nm;
        nm.nmcd.dwDrawStage = stage;
        nm.nmcd.rc = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        if (row >= 0 && Valid(static_cast<WPARAM>(row))) {
            nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
            nm.nmcd.lItemlParam = items_[static_cast<std::size_t>(row)].data;
        }
        nm.nmcd.hdc = qtgdi::PainterDc(hwnd, painter);
        LRESULT answer = Notify(nm.nmcd.hdr, NM_CUSTOMDRAW);
        ReleaseDC(hwnd, nm.nmcd.hdc);
        return answer;
    }

    LRESULT SetItem(const LVITEMW& lv) {
        if (lv.iItem < 0 || !Valid(static_cast<WPARAM>(lv.iItem))) return FALSE;
        Item& item = items_[static_cast<std::size_t>(lv.iItem)];
        if ((lv.mask & LVIF_TEXT) && lv.pszText) {
            if (item.texts.size() <= static_cast<std::size_t>(lv.iSubItem))
                item.texts.resize(static_cast<std::size_t>(lv.iSubItem) + 1);
            item.texts[static_cast<std::size_t>(lv.iSubItem)] = lv.pszText;
        }
        bool regroup = false;
        if (lv.iSubItem == 0) {
            if (lv.mask & LVIF_PARAM) item.data = lv.lParam;
            if (lv.mask & LVIF_IMAGE) item.image = lv.iImage;
            if ((lv.mask & LVIF_GROUPID) && item.group != lv.iGroupId) {
                item.group = lv.iGroupId;
                regroup = Grouped();
            }
        }
        if (regroup) RowsChanged();
        else if (lv.mask == LVIF_TEXT) SyncCell(lv.iItem, lv.iSubItem);
        else SyncRow(lv.iItem);
        if ((lv.mask & LVIF_STATE) && lv.iSubItem == 0) SetState(lv.iItem, lv.state, lv.stateMask);
        return TRUE;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LVM_INSERTCOLUMNW: {
            auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!col) return -1;
            Column c;
            if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
            if (col->mask & LVCF_WIDTH) c.width = col->cx;
            if (col->mask & LVCF_FMT) c.format = col->fmt & 3;
            auto at = std::min<std::size_t>(wParam, columns_.size());
            columns_.insert(columns_.begin() + static_cast<long>(at), c);
            for (auto& item : items_)
                if (item.texts.size() > at && at > 0)
                    item.texts.insert(item.texts.begin() + static_cast<long>(at), L"");
            SyncAll();
            return static_cast<LRESULT>(at);
        }
        case LVM_DELETECOLUMN:
            if (wParam >= columns_.size()) return FALSE;
            columns_.erase(columns_.begin() + static_cast<long>(wParam));
            SyncAll();
            return TRUE;
        case LVM_GETSTRINGWIDTHW:
            return lParam ? TextWidth(reinterpret_cast<const wchar_t*>(lParam)) : 0;
        case LVM_GETCOLUMNWIDTH: return wParam < columns_.size() ? columns_[wParam].width : 0;
        case LVM_SETCOLUMNWIDTH:
            if (wParam >= columns_.size()) return FALSE;
            columns_[wParam].width = static_cast<int>(
                static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
            if (columns_[wParam].width == LVSCW_AUTOSIZE ||
                columns_[wParam].width == LVSCW_AUTOSIZE_USEHEADER)
                columns_[wParam].width = FittedWidth(
                    wParam, columns_[wParam].width == LVSCW_AUTOSIZE_USEHEADER);
            SyncColumns();
            return TRUE;
        case LVM_INSERTITEMW: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv || lv->iSubItem != 0) return -1;
            int at = std::clamp(lv->iItem, 0, static_cast<int>(items_.size()));
            Item item;
            if ((lv->mask & LVIF_TEXT) && lv->pszText) item.texts.push_back(lv->pszText);
            if (lv->mask & LVIF_PARAM) item.data = lv->lParam;
            if (lv->mask & LVIF_IMAGE) item.image = lv->iImage;
            if (lv->mask & LVIF_STATE) item.state = lv->state & lv->stateMask;
            if (lv->mask & LVIF_GROUPID) item.group = lv->iGroupId;
            ShowDeletions();
            items_.insert(items_.begin() + at, item);
            if (Grouped()) {
                RowsChanged();
                SyncRow(at);
            } else if (ListTree* tree = Tree();
                       tree && (redraw_ || at < tree->topLevelItemCount())) {
                auto* row = new QTreeWidgetItem;
                FillRow(*row, item);
                {
                    SyncGuard guard(this);
                    tree->insertTopLevelItem(at, row);
                }
                if (item.state & (LVIS_SELECTED | LVIS_FOCUSED)) SyncRow(at);
            }
            return at;
        }
        case LVM_SETITEMW:
            return lParam ? SetItem(*reinterpret_cast<const LVITEMW*>(lParam)) : FALSE;
        case LVM_SETITEMTEXTW: {
            if (!lParam) return FALSE;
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
                CopyText(sub < item.texts.size() ? item.texts[sub] : L"", lv->pszText,
                         lv->cchTextMax);
            }
            if (lv->mask & LVIF_PARAM) lv->lParam = item.data;
            if (lv->mask & LVIF_IMAGE) lv->iImage = item.image;
            if (lv->mask & LVIF_STATE) lv->state = item.state & lv->stateMask;
            if (lv->mask & LVIF_GROUPID) lv->iGroupId = item.group;
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* lv = reinterpret_cast<LVITEMW*>(lParam);
            if (!lv || !Valid(wParam)) return 0;
            const Item& item = items_[wParam];
            auto sub = static_cast<std::size_t>(lv->iSubItem);
            std::wstring text = sub < item.texts.size() ? item.texts[sub] : L"";
            CopyText(text, lv->pszText, lv->cchTextMax);
            return static_cast<LRESULT>(std::min<std::size_t>(
                text.size(), static_cast<std::size_t>(std::max(lv->cchTextMax - 1, 0))));
        }
        case LVM_SETITEMSTATE: {
            auto* lv = reinterpret_cast<const LVITEMW*>(lParam);
            if (!lv) return FALSE;
            auto index = static_cast<LRESULT>(static_cast<std::intptr_t>(wParam));
            if (static_cast<int>(index) == -1) {
                // Every item still gets its own notifications, but the widget is brought up to date
                // once: selecting rows one by one in the tree costs time for each row already
                // selected.
                batching_ = true;
                for (std::size_t i = 0; i < items_.size(); ++i)
                    SetState(static_cast<int>(i), lv->state, lv->stateMask);
                batching_ = false;
                SyncSelection();
                return TRUE;
            }
            if (!Valid(wParam)) return FALSE;
            SetState(static_cast<int>(wParam), lv->state, lv->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return Valid(wParam)
                       ? static_cast<LRESULT>(items_[wParam].state & static_cast<UINT>(lParam))
                       : 0;
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case LVM_GETSELECTEDCOUNT: {
            LRESULT n = 0;
            for (auto& item : items_) n += (item.state & LVIS_SELECTED) ? 1 : 0;
            return n;
        }
        case LVM_GETNEXTITEM: {
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            UINT want = static_cast<UINT>(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
            for (int i = start + 1; i < static_cast<int>(items_.size()); ++i)
                if ((items_[static_cast<std::size_t>(i)].state & want) == want) return i;
            return -1;
        }
        case LVM_FINDITEMW: {
            auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
            if (!find) return -1;
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            for (int i = start + 1; i < static_cast<int>(items_.size()); ++i) {
                const Item& item = items_[static_cast<std::size_t>(i)];
                if ((find->flags & LVFI_PARAM) && item.data == find->lParam) return i;
                if ((find->flags & LVFI_STRING) && find->psz && !item.texts.empty() &&
                    QString::fromStdWString(item.texts[0])
                            .compare(QString::fromWCharArray(find->psz), Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        }
        case LVM_DELETEITEM: {
            if (!Valid(wParam)) return FALSE;
            NMLISTVIEW nm;
            nm.iItem = static_cast<int>(wParam);
            nm.lParam = items_[wParam].data;
            Notify(nm.hdr, LVN_DELETEITEM);
            if (!Valid(wParam)) return FALSE;
            const int row = static_cast<int>(wParam);
            const bool shown = !Grouped() && row < ShownRows();
            items_.erase(items_.begin() + static_cast<long>(wParam));
            if (Grouped()) {
                RowsChanged();
            } else if (shown && !redraw_) {
                deletedRows_.push_back(row);
            } else if (shown) {
                SyncGuard guard(this);
                delete Tree()->takeTopLevelItem(row);
            }
            return TRUE;
        }
        case LVM_DELETEALLITEMS: {
            NMLISTVIEW nm;
            nm.iItem = -1;
            // A non-zero answer asks for no LVN_DELETEITEM per item.
            bool each = !Notify(nm.hdr, LVN_DELETEALLITEMS);
            if (each) {
                const std::vector<Item> gone(items_.begin(), items_.end());
                for (std::size_t i = 0; i < gone.size(); ++i) {
                    NMLISTVIEW one;
                    one.iItem = static_cast<int>(i);
                    one.lParam = gone[i].data;
                    Notify(one.hdr, LVN_DELETEITEM);
                }
            }
            items_.clear();
            scrollY_ = 0;
            RowsChanged();
            if (ListTree* tree = Tree()) tree->verticalScrollBar()->setValue(0);
            return TRUE;
        }
        case LVM_ENSUREVISIBLE:
            if (!Valid(wParam)) return FALSE;
            if (ListTree* tree = Tree()) {
                ShowWaitingRows();
                if (QTreeWidgetItem* row = RowItem(static_cast<int>(wParam)))
                    tree->scrollToItem(row);
            }
            return TRUE;
        case LVM_GETTOPINDEX: {
            ListTree* tree = Tree();
            if (!tree) return ScrollPos(SB_VERT);
            ShowWaitingRows();
            QTreeWidgetItem* top = tree->itemAt(0, 0);
            // A group's header at the top: the first row below it.
            if (top && RowOf(top) < 0 && top->childCount() > 0) top = top->child(0);
            return std::max(0, RowOf(top));
        }
        case LVM_SCROLL: Scroll(static_cast<int>(static_cast<std::intptr_t>(lParam))); return TRUE;
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || !Valid(wParam)) return FALSE;
            if (ListTree* tree = Tree()) {
                ShowWaitingRows();
                QTreeWidgetItem* row = RowItem(static_cast<int>(wParam));
                if (!row) return FALSE;
                QRect r = tree->visualItemRect(row);
                *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
                return TRUE;
            }
            if (Grouped()) return FALSE;
            int top = static_cast<int>(wParam) * kHeadlessRowHeight - scrollY_;
            RECT client{};
            GetClientRect(hwnd, &client);
            *rect = RECT{0, top, client.right, top + kHeadlessRowHeight};
            return TRUE;
        }
        case WM_SETREDRAW:
            redraw_ = wParam != 0;
            if (redraw_ && stale_) SyncAll();
            if (redraw_) ShowWaitingRows();
            if (widget) widget->setUpdatesEnabled(redraw_);
            return 0;
        case LVM_ENABLEGROUPVIEW: {
            bool on = wParam != 0;
            if (on == groupView_) return 0;
            groupView_ = on;
            RowsChanged();
            if (!stale_) SyncSelection();
            return 1;
        }
        case LVM_ISGROUPVIEWENABLED: return groupView_ ? TRUE : FALSE;
        case LVM_INSERTGROUP: {
            auto* info = reinterpret_cast<const LVGROUP*>(lParam);
            if (!info || !(info->mask & LVGF_GROUPID) || FindGroup(info->iGroupId) >= 0) return -1;
            Group group;
            group.id = info->iGroupId;
            if ((info->mask & LVGF_HEADER) && info->pszHeader) group.header = info->pszHeader;
            auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
            std::size_t at = index < 0 ? groups_.size()
                                       : std::min<std::size_t>(static_cast<std::size_t>(index),
                                                               groups_.size());
            groups_.insert(groups_.begin() + static_cast<long>(at), group);
            if (Grouped()) RowsChanged();
            return static_cast<LRESULT>(at);
        }
        case LVM_REMOVEGROUP: {
            int at = FindGroup(static_cast<int>(static_cast<std::intptr_t>(wParam)));
            if (at < 0) return -1;
            groups_.erase(groups_.begin() + at);
            if (Grouped()) RowsChanged();
            return at;
        }
        case LVM_REMOVEALLGROUPS:
            groups_.clear();
            if (Grouped()) RowsChanged();
            return 0;
        case LVM_GETGROUPCOUNT: return static_cast<LRESULT>(groups_.size());
        case LVM_GETGROUPINFO: {
            auto* info = reinterpret_cast<LVGROUP*>(lParam);
            int at = FindGroup(static_cast<int>(static_cast<std::intptr_t>(wParam)));
            if (!info || at < 0) return -1;
            const Group& group = groups_[static_cast<std::size_t>(at)];
            if (info->mask & LVGF_HEADER) CopyText(group.header, info->pszHeader, info->cchHeader);
            if (info->mask & LVGF_GROUPID) info->iGroupId = group.id;
            return group.id;
        }
        case LVM_SETCOLUMNW:
        case LVM_GETCOLUMNW: {
            auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
            if (!col || wParam >= columns_.size()) return FALSE;
            Column& c = columns_[wParam];
            if (msg == LVM_GETCOLUMNW) {
                if (col->mask & LVCF_TEXT) CopyText(c.text, col->pszText, col->cchTextMax);
                if (col->mask & LVCF_WIDTH) col->cx = c.width;
                if (col->mask & LVCF_FMT) col->fmt = c.format;
                return TRUE;
            }
            if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
            if (col->mask & LVCF_WIDTH) c.width = col->cx;
            if (col->mask & LVCF_FMT) c.format = col->fmt & 3;
            SyncColumns();
            for (std::size_t i = 0; i < items_.size(); ++i) SyncRow(static_cast<int>(i));
            return TRUE;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = exStyle_;
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(exStyle_);
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            ListTree* tree = Tree();
            if (!rect || !tree || !Valid(wParam) || rect->top < 0 ||
                rect->top >= std::max(1, ColumnCount()))
                return FALSE;
            ShowWaitingRows();
            QRect r = tree->visualRect(tree->model()->index(static_cast<int>(wParam), rect->top));
            *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            return TRUE;
        }
        case LVM_GETIMAGELIST:
            return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(images_[wParam]) : 0;
        case LVM_SETIMAGELIST: {
            if (wParam > LVSIL_STATE) return 0;
            HIMAGELIST old = images_[wParam];
            images_[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
            if (wParam == LVSIL_SMALL) {
                if (ListTree* tree = Tree()) {
                    QSize size = qtgdi::ImageListSize(images_[wParam]);
                    if (size.isValid()) tree->setIconSize(size);
                }
                for (std::size_t i = 0; i < items_.size(); ++i) SyncRow(static_cast<int>(i));
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_NCDESTROY:
            if (!(style & LVS_SHAREIMAGELISTS))
                for (HIMAGELIST& list : images_) {
                    if (list) ImageList_Destroy(list);
                    list = nullptr;
                }
            return QtControl::Proc(msg, wParam, lParam);
        // Enter activates the focused row, as a double click does; a list without one leaves
        // Enter to the dialog's default button.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS |
                   (wParam == VK_RETURN && FocusedRow() >= 0 ? DLGC_WANTALLKEYS : 0);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                Activate(FocusedRow());
                return 0;
            }
            return QtControl::Proc(msg, wParam, lParam);
        case LVM_GETHEADER: {
            if (!IsWindow(header_))
                header_ = CreateWindowExW(0, kHeaderClass, L"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr,
                                          nullptr, nullptr);
            return reinterpret_cast<LRESULT>(header_);
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

    int ColumnCount() const { return static_cast<int>(columns_.size()); }

    // The widget may outlive the control, and a header resizes its sections as it goes.
    ~ListViewControl() override {
        QObject::disconnect(resized_);
        if (ListTree* tree = Tree()) {
            tree->customDraw = nullptr;
            tree->rowOf = nullptr;
            if (auto* alignment = dynamic_cast<CellDelegate*>(tree->itemDelegate()))
                alignment->Forget();
        }
    }

private:
    QMetaObject::Connection resized_;
    static constexpr int kHeadlessRowHeight = 16;

    int FindGroup(int id) const {
        for (std::size_t i = 0; i < groups_.size(); ++i)
            if (groups_[i].id == id) return static_cast<int>(i);
        return -1;
    }

    HWND header_ = nullptr;
    HIMAGELIST images_[3] = {};  // by LVSIL_
    std::vector<Column> columns_;
    // Rows deleted one after another (the selected rows, last first) move only the rows between.
    GapVector<Item> items_;
    bool batching_ = false;  // true while one message changes the state of every item
    DWORD exStyle_ = 0;
    std::vector<Group> groups_;
    bool groupView_ = false;
    std::vector<QTreeWidgetItem*> rowItems_;  // by row, in the group view; null for a row not shown
    std::vector<int> deletedRows_;  // plain view: rows deleted while redrawing is off, in order
    bool redraw_ = true;
    bool stale_ = false;  // the group view's widget waits for redrawing to be rebuilt
    int scrollY_ = 0;     // without a widget
};

LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == HDM_GETITEMCOUNT) {
        auto* list = dynamic_cast<ListViewControl*>(qtcontrol::Find(GetParent(hwnd)));
        return list ? list->ColumnCount() : -1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int GetScrollPos(HWND hwnd, int bar) {
    auto* list = dynamic_cast<ListViewControl*>(qtcontrol::Find(hwnd));
    return list ? list->ScrollPos(bar) : 0;
}

void RegisterListViewClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ListViewControl>;
    wc.lpszClassName = WC_LISTVIEW;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = HeaderProc;
    wc.lpszClassName = kHeaderClass;
    RegisterClassExW(&wc);
}
