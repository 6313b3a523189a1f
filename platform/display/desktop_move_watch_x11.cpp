#include "platform/display/desktop_move_watch_x11.h"

#include "platform/display/qt_view.h"
#include "platform/win_window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <set>

namespace {

// How often the windows' places are asked while a window manager's drag lasts: about a frame.
constexpr int kPollMs = 15;

// Some window managers (openbox among them) send a window no ConfigureNotify while the user drags
// it by its title bar, only one at the end. While they drag they hold the keyboard, which the
// window that had the focus hears as a focus change of the grab mode; for that while the places
// of the program's top-level windows are asked of the X server, and each move found is the
// window's (WM_MOVE), so that the windows following it (the video over the main window) go along.
class DesktopMoveWatch final : public QAbstractNativeEventFilter {
public:
    explicit DesktopMoveWatch(xcb_connection_t* connection) : connection_(connection) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        timer_.setInterval(kPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_FOCUS_OUT:
            // The program's own pop-ups (menus, combo lists) grab the keyboard too, but they never
            // come with a drag of a window.
            if (reinterpret_cast<const xcb_focus_out_event_t*>(event)->mode ==
                    XCB_NOTIFY_MODE_GRAB &&
                !QApplication::activePopupWidget())
                timer_.start();
            break;
        case XCB_FOCUS_IN:
            if (reinterpret_cast<const xcb_focus_in_event_t*>(event)->mode ==
                XCB_NOTIFY_MODE_UNGRAB)
                End();
            break;
        default: break;
        }
        return false;
    }

private:
    void Poll() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            HWND hwnd = qtview::HwndOf(widget);
            if (!hwnd || qtview::WidgetOf(hwnd) != widget || !widget->isVisible() ||
                !widget->testAttribute(Qt::WA_WState_Created))
                continue;
            if (IsIconic(hwnd) || IsZoomed(hwnd)) continue;
            xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
                connection_,
                xcb_translate_coordinates(connection_, static_cast<xcb_window_t>(widget->winId()),
                                          root_, 0, 0),
                nullptr);
            if (!reply) continue;
            const qreal ratio = widget->devicePixelRatioF();
            const QPoint at(static_cast<int>(reply->dst_x / ratio),
                            static_cast<int>(reply->dst_y / ratio));
            std::free(reply);
            if (qtview::MovingByDesktop(hwnd, at)) moved_.insert(hwnd);
        }
    }

    void End() {
        if (!timer_.isActive()) return;
        timer_.stop();
        Poll();
        const std::set<HWND> moved = std::move(moved_);
        moved_.clear();
        for (HWND hwnd : moved) qtview::MoveByDesktopEnded(hwnd);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    QTimer timer_;
    std::set<HWND> moved_;
};

}  // namespace

void InstallDesktopMoveWatch(QApplication* app) {
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // Lives as long as the application, which keeps using it.
    app->installNativeEventFilter(new DesktopMoveWatch(x11->connection()));
}
