#include "platform/display/cursor_qt.h"

#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "platform/win_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdint>

namespace {

// The cursor a widget had before a window's handler first chose one, so that it comes back when
// nothing chooses: Qt's own per-widget shapes (the text beam of edits) stay.
constexpr const char* kOwnCursor = "zo_own_cursor";

Qt::CursorShape ShapeOf(HCURSOR cursor) {
    if (!cursor) return Qt::BlankCursor;
    const int id = SystemCursorId(cursor);
    const auto is = [id](const wchar_t* name) {
        return id == static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    };
    if (is(IDC_SIZEWE)) return Qt::SizeHorCursor;
    if (is(IDC_SIZENS)) return Qt::SizeVerCursor;
    if (is(IDC_HAND)) return Qt::PointingHandCursor;
    return Qt::ArrowCursor;
}

void Apply(QWidget* widget, const CursorChoice& choice) {
    const QVariant own = widget->property(kOwnCursor);
    if (choice.set) {
        if (!own.isValid())
            widget->setProperty(kOwnCursor, widget->testAttribute(Qt::WA_SetCursor)
                                                ? QVariant(widget->cursor())
                                                : QVariant(false));
        widget->setCursor(ShapeOf(choice.cursor));
        return;
    }
    // A handler that answered TRUE without a cursor keeps the current one.
    if (choice.handled || !own.isValid()) return;
    if (own.canConvert<QCursor>() && own.userType() == QMetaType::QCursor)
        widget->setCursor(own.value<QCursor>());
    else widget->unsetCursor();
    widget->setProperty(kOwnCursor, QVariant());
}

class CursorTracking final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Enter && type != QEvent::MouseMove) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        QPointF at;
        if (type == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() != Qt::NoButton) return false;
            at = move->position();
        } else {
            at = static_cast<QEnterEvent*>(event)->position();
        }
        // Only for the widget under the mouse: a parent sees the same event again when a child
        // ignores it, and an entered parent is told before the child.
        if (widget->childAt(at.toPoint())) return false;
        HWND hwnd = qtview::HwndOf(widget);
        if (!hwnd || GetCapture()) return false;
        QWidget* target = qtview::WidgetOf(hwnd);
        if (!target) return false;
        Apply(target, ChooseCursor(hwnd, WM_MOUSEMOVE));
        return false;
    }
};

}  // namespace

void InstallCursorTracking(QApplication* app) {
    static CursorTracking* tracking = new CursorTracking;  // lives as long as the application
    app->installEventFilter(tracking);
}
