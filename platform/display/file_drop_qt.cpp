// Local files dropped on a widget become WM_DROPFILES for its window.

#include "platform/display/file_drop_qt.h"

#include "platform/display/qt_view.h"
#include "platform/display/win_drop_files.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// What one drop handle stands for. The record lives from MakeFileDrop until DragFinish erases it,
// so a receiver that never finishes a drop keeps its paths in memory.
struct DropRecord {
    std::vector<std::wstring> paths;
    POINT point;
    bool inClient = false;
};

// Handles name records in this table, so a stale or foreign handle is answered with 0, never read.
std::map<HDROP, std::unique_ptr<DropRecord>>& Drops() {
    static std::map<HDROP, std::unique_ptr<DropRecord>> drops;
    return drops;
}

DropRecord* Find(HDROP drop) {
    auto it = Drops().find(drop);
    return it == Drops().end() ? nullptr : it->second.get();
}

// URLs that are not local files, or have an empty path, are left out. An empty answer therefore
// means there is nothing to accept, and the event filter leaves such a drag to the widget.
std::vector<std::wstring> LocalFiles(const QMimeData* data) {
    std::vector<std::wstring> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.push_back(url.toLocalFile().toStdWString());
    return paths;
}

// Watches the widget (and the viewport of a scrolling widget, where Qt delivers its drops).
class FileDropFilter final : public QObject {
public:
    // As the widget's child, the filter is deleted with it, and FindFilter can find it among the
    // children.
    explicit FileDropFilter(QWidget* widget) : QObject(widget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter and move events both derive from QDropEvent, so one cast serves both.
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalFiles(drag->mimeData()).empty()) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            auto paths = LocalFiles(drop->mimeData());
            auto* widget = qobject_cast<QWidget*>(watched);
            HWND hwnd = widget ? qtview::HwndOf(widget) : nullptr;
            if (paths.empty() || !hwnd) return false;
            QWidget* windowWidget = qtview::WidgetOf(hwnd);
            QPoint at = drop->position().toPoint();
            // The position is relative to the watched widget, which may be a viewport, but the
            // message needs it relative to the window's widget. For a viewport 24 pixels below the
            // widget's top, a y of 10 becomes 34.
            if (windowWidget && windowWidget != widget) at = widget->mapTo(windowWidget, at);
            RECT client{};
            GetClientRect(hwnd, &client);
            bool inClient = at.x() >= client.left && at.y() >= client.top &&
                            at.x() < client.right && at.y() < client.bottom;
            // The contents of a scrolling widget (a list view's rows) are its viewport: a drop on
            // its header, frame or scroll bars is outside them.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(windowWidget))
                inClient = inClient && area->viewport()->geometry().contains(at);
            HDROP handle = MakeFileDrop(std::move(paths), POINT{at.x(), at.y()}, inClient);
            // Once posted, the handle is the receiver's to end with DragFinish. If posting fails
            // nobody else knows it, so the record is freed here.
            if (!PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0))
                DragFinish(handle);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default: return false;
        }
    }
};

// The widget's own filter. FileDropFilter has no meta-object of its own, so findChild would take
// any child object (a scroll area's viewport) for one.
FileDropFilter* FindFilter(QWidget* widget) {
    for (QObject* child : widget->children())
        if (auto* filter = dynamic_cast<FileDropFilter*>(child)) return filter;
    return nullptr;
}

}  // namespace

namespace qtview {

void AcceptFileDrops(HWND, QWidget* widget, bool accept) {
    if (!widget) return;
    FileDropFilter* filter = FindFilter(widget);
    QWidget* targets[2] = {widget, nullptr};
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) targets[1] = area->viewport();
    // One filter serves both targets. A repeated accept reuses it, and Qt does not install the
    // same filter twice on one object, so a drop is not handled twice.
    if (accept && !filter) filter = new FileDropFilter(widget);
    for (QWidget* target : targets) {
        if (!target) continue;
        target->setAcceptDrops(accept);
        if (!filter) continue;
        if (accept) target->installEventFilter(filter);
        else target->removeEventFilter(filter);
    }
    if (!accept && filter) filter->deleteLater();
}

}  // namespace qtview

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!IsWindow(hwnd)) return;
    auto ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
    qtview::AcceptFileDrops(hwnd, qtview::WidgetOf(hwnd), accept != FALSE);
}

HDROP MakeFileDrop(std::vector<std::wstring> paths, POINT point, bool inClient) {
    auto record = std::make_unique<DropRecord>();
    record->paths = std::move(paths);
    record->point = point;
    record->inClient = inClient;
    // The record's address serves as the handle: it is unique while the record is in the table and
    // is only looked up, not followed. It must be taken before the move below, which empties the
    // pointer.
    auto handle = reinterpret_cast<HDROP>(record.get());
    Drops()[handle] = std::move(record);
    return handle;
}

// Without a buffer the answer is the path's length, terminator not counted, so a caller needs one
// element more. With a buffer the path is cut to fit and always terminated: a path of 10
// characters into a buffer of 8 gives 7 characters, the terminator and the answer 7.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size) {
    DropRecord* record = Find(drop);
    if (!record) return 0;
    // This index asks for the number of files and must be tested before the range check, which
    // would refuse it.
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(record->paths.size());
    if (index >= record->paths.size()) return 0;
    const std::wstring& path = record->paths[index];
    if (!buffer) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    UINT copied = std::min<UINT>(static_cast<UINT>(path.size()), size - 1);
    path.copy(buffer, copied);
    buffer[copied] = L'\0';
    return copied;
}

// The point is filled in even when the answer is FALSE for a drop outside the client area; only an
// unknown handle leaves it untouched.
BOOL DragQueryPoint(HDROP drop, POINT* point) {
    DropRecord* record = Find(drop);
    if (!record) return FALSE;
    if (point) *point = record->point;
    return record->inClient ? TRUE : FALSE;
}

// A handle that is unknown or already finished matches no entry, and nothing happens.
void DragFinish(HDROP drop) { Drops().erase(drop); }
