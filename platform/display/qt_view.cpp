// The Qt view of the window core: every window with a display gets a widget; widget events become
// messages and the core's changes are carried to the widgets.

#include "platform/display/qt_view.h"

#include "platform/display/cursor_qt.h"
#include "platform/display/desktop_move_watch_x11.h"
#include "platform/display/file_drop_qt.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/message_waiter_qt.h"
#include "platform/display/monitors_qt.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/standard_dialog_texts_qt.h"
#include "platform/display/win_window_display.h"
#include "platform/display/window_layer.h"
#include "platform/ui_script.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "platform/window_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace qtview {
namespace {

constexpr const char* kHwndProperty = "zo_hwnd";

struct ViewRecord {
    QPointer<QWidget> widget;
};

struct PendingKey {
    std::uint32_t number = 0;
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> event;
};

// Pointer input for a control held back behind input queued before it.
struct HeldInput {
    std::uint32_t number = 0;
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};
// Input held for a window that went away never comes due: past this many the oldest is forgotten.
constexpr std::size_t kMostHeldInput = 256;

struct ViewState {
    bool active = false;
    QThread* uiThread = nullptr;
    std::map<HWND, ViewRecord> records;
    std::map<HWND, WidgetMaker> makers;
    std::map<HWND, QPainter*> painters;
    std::deque<PendingKey> pendingKeys;  // oldest first, bounded
    std::uint32_t nextKey = 1;
    std::deque<HeldInput> heldInput;  // oldest first, bounded
    std::uint32_t nextHeld = 1;
    bool replaying = false;
    Qt::KeyboardModifiers modifiers;
    HWND focus = nullptr;
    HWND capture = nullptr;
    bool settingFocus = false;
    std::set<HWND> leaveTracked;  // windows owed one WM_MOUSELEAVE
    std::map<HWND, BYTE> alphas;  // layered windows that are not opaque
};

ViewState& S() {
    static ViewState state;
    return state;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(const QPoint& p) { return MAKELPARAM(p.x(), p.y()); }

UINT VirtualKey(const QKeyEvent* e) {
    int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<UINT>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    default: return 0;
    }
}

// The widget of a window that is not a control.
class WindowWidget final : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), hwnd_(hwnd) {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PaintThrough(hwnd_, &painter);
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            PostMessageW(hwnd_, WM_LBUTTONDBLCLK, MouseKeys(e->buttons(), e->modifiers()),
                         PointParam(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        PostMessageW(hwnd_, WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()),
                     PointParam(e->position().toPoint()));
    }
    void wheelEvent(QWheelEvent* e) override {
        int delta = e->angleDelta().y();
        QPoint global = e->globalPosition().toPoint();
        PostMessageW(hwnd_, WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<int>(MouseKeys(e->buttons(), e->modifiers())), delta),
                     PointParam(global));
    }
    // A click names the window clicked, which may be a control inside this one: its default
    // procedure passes the message up to its parent. The keyboard's forms come from the keys.
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (e->reason() == QContextMenuEvent::Keyboard) return;
        HWND clicked = HwndOf(QApplication::widgetAt(e->globalPos()));
        if (clicked != hwnd_ && !IsChild(hwnd_, clicked)) clicked = hwnd_;
        PostMessageW(clicked, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clicked),
                     PointParam(e->globalPos()));
    }
    void closeEvent(QCloseEvent* e) override {
        // The window decides: its WM_CLOSE destroys it or not.
        e->ignore();
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    }
    void resizeEvent(QResizeEvent*) override { Synced(); }
    // The desktop maximised or restored the window: the core follows (WM_SIZE tells the window).
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() != QEvent::WindowStateChange || placing || !isWindow() || !IsWindow(hwnd_))
            return;
        const bool minimized = windowState() & Qt::WindowMinimized;
        const bool maximized = windowState() & Qt::WindowMaximized;
        int command = -1;
        if (minimized != (IsIconic(hwnd_) != FALSE))
            command = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_RESTORE;
        else if (!minimized && maximized != (IsZoomed(hwnd_) != FALSE))
            command = maximized ? SW_SHOWMAXIMIZED : SW_RESTORE;
        if (command < 0) return;
        placing = true;
        ShowWindow(hwnd_, command);
        placing = false;
    }
    void moveEvent(QMoveEvent*) override { Synced(); }

public:
    bool placing = false;
    // The desktop drags the window: its widget's place is the desktop's, not to be set.
    bool draggedByDesktop = false;

private:
    void Mouse(QMouseEvent* e, bool down) {
        UINT msg = 0;
        switch (e->button()) {
        case Qt::LeftButton: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Qt::RightButton: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case Qt::MiddleButton: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
        }
        PostMessageW(hwnd_, msg, MouseKeys(e->buttons(), e->modifiers()),
                     PointParam(e->position().toPoint()));
    }
    // A size or position the desktop gave the window (the user dragged it) goes to the core, which
    // tells the window.
    void Synced() {
        if (placing || !isWindow() || !IsWindow(hwnd_)) return;
        RECT was;
        GetWindowRect(hwnd_, &was);
        QRect now = geometry();
        if (now.x() == was.left && now.y() == was.top && now.width() == was.right - was.left &&
            now.height() == was.bottom - was.top)
            return;
        const bool moved = (now.x() != was.left || now.y() != was.top) &&
                           now.width() == was.right - was.left &&
                           now.height() == was.bottom - was.top;
        placing = true;
        SetWindowPos(hwnd_, nullptr, now.x(), now.y(), now.width(), now.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        placing = false;
        if (moved && !IsZoomed(hwnd_)) DesktopMoved();
    }

public:
    // The desktop moves a window itself and the program learns only where it went. Each such move
    // is told as a whole move of the user's (enter, moving, exit), so that the window may put
    // itself elsewhere; the desktop may still have the last word while its drag goes on.
    void DesktopMoved() {
        RECT placed;
        GetWindowRect(hwnd_, &placed);
        SendMessageW(hwnd_, WM_ENTERSIZEMOVE, 0, 0);
        RECT wanted = placed;
        if (IsWindow(hwnd_)) SendMessageW(hwnd_, WM_MOVING, 0, reinterpret_cast<LPARAM>(&wanted));
        if (IsWindow(hwnd_)) SendMessageW(hwnd_, WM_EXITSIZEMOVE, 0, 0);
        if (IsWindow(hwnd_) && (wanted.left != placed.left || wanted.top != placed.top))
            SetWindowPos(hwnd_, nullptr, wanted.left, wanted.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND hwnd_;
};

// A window that asked for it hears once that the pointer left its widget (not one of the
// widget's own parts).
void NoteLeave(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    HWND hwnd = widget ? HwndOf(widget) : nullptr;
    if (!hwnd || WidgetOf(hwnd) != widget || !S().leaveTracked.erase(hwnd)) return;
    PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

// Moves a window with the pointer until the left button is up: the caption drag where the
// desktop does not offer its own.
class CaptionDrag final : public QObject {
public:
    CaptionDrag(HWND hwnd, QPoint pointer) : hwnd_(hwnd), grab_(pointer) {
        RECT r;
        GetWindowRect(hwnd, &r);
        origin_ = QPoint(r.left, r.top);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!IsWindow(hwnd_) || type == QEvent::MouseButtonRelease ||
            !(mouse->buttons() & Qt::LeftButton)) {
            deleteLater();
            QCoreApplication::instance()->removeEventFilter(this);
            return false;
        }
        const QPoint to = origin_ + mouse->globalPosition().toPoint() - grab_;
        SetWindowPos(hwnd_, nullptr, to.x(), to.y(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }

private:
    HWND hwnd_;
    QPoint grab_, origin_;
};

// Input that a disabled window does not get. Closing is not input: the desktop's close box still
// asks the window.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

// Brings forward the window that holds a disabled top-level window disabled (its enabled popup), as
// the desktop does with a modal dialog. From the next turn of the loop: the desktop may still be
// activating the disabled one.
void BringForwardEnabledPopup(HWND top) {
    HWND popupWindow = GetWindow(top, GW_ENABLEDPOPUP);
    if (!popupWindow || popupWindow == top) return;
    if (QWidget* popup = WidgetOf(popupWindow)) {
        QTimer::singleShot(0, popup, [popup] {
            if (!popup->isVisible()) return;
            popup->raise();
            popup->activateWindow();
        });
    }
}

// A disabled top-level window keeps its look (its widget stays enabled, so the windows it owns do
// too) and refuses the user's input; a press on it brings its enabled popup forward.
bool RefusedByDisabledWindow(HWND hwnd, QEvent::Type type) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (!top || IsWindowEnabled(top)) return false;
    if (type == QEvent::MouseButtonPress) BringForwardEnabledPopup(top);
    return true;
}

// A control's widget gets pointer input from Qt at once, while the keys typed before it wait in the
// thread's queue until the message loop hands them on (so that accelerators and dialogs see them):
// a click would overtake them (a right click below the rows landing before the Ctrl+A typed ahead
// of it). While input waits there, pointer input waits behind it and comes back with WM_HELDINPUT.
// The core's own windows post their mouse messages anyway; moves without a button change nothing.
bool HoldBehindQueuedInput(QObject* receiver, QWidget* widget, HWND hwnd, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) break;
        return false;
    default: return false;
    }
    if (dynamic_cast<WindowWidget*>(widget) || !InputQueued()) return false;
    if (S().heldInput.size() >= kMostHeldInput) S().heldInput.pop_front();
    HeldInput held;
    held.number = S().nextHeld++;
    if (held.number == 0) held.number = S().nextHeld++;
    held.receiver = receiver;
    held.event.reset(event->clone());
    const LPARAM number = held.number;
    S().heldInput.push_back(std::move(held));
    PostMessageW(hwnd, WM_HELDINPUT, 0, number);
    return true;
}

// The keyboard's way to ask for a context menu: the Menu key, or Shift+F10.
bool IsContextMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() &
                                       (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key.key() == Qt::Key_Menu) return mods == Qt::NoModifier;
    return key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
}

class InputFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Leave) {
            NoteLeave(watched);
            return false;
        }
        const bool input = IsUserInput(type);
        if (!input && type != QEvent::WindowActivate && type != QEvent::FocusIn) return false;
        // The window the event is for, found once for all the steps below.
        auto* widget = qobject_cast<QWidget*>(watched);
        HWND hwnd = widget ? HwndOf(widget) : nullptr;
        if (input && hwnd && RefusedByDisabledWindow(hwnd, type)) return true;
        if (input && hwnd && !S().replaying && HoldBehindQueuedInput(watched, widget, hwnd, event))
            return true;
        // A disabled window that the desktop activates (from its task list, or by restoring it)
        // hands the activation on, so that the keys go to the dialog that waits for them.
        if (type == QEvent::WindowActivate) {
            if (hwnd && widget->isWindow() && !IsWindowEnabled(hwnd))
                BringForwardEnabledPopup(hwnd);
            return false;
        }
        if (type == QEvent::FocusIn) {
            if (hwnd && !S().settingFocus) NoteFocus(hwnd);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        S().modifiers = key->modifiers();
        if (S().replaying || !hwnd) return false;
        if (type == QEvent::KeyPress && IsContextMenuKey(*key)) {
            // At (-1, -1): the window places the menu itself, at its selection. Behind the keys
            // queued before it and what they post as they are handled.
            PostMessageW(hwnd, WM_CONTEXTMENUKEY, 0, 0);
            return true;
        }
        // Queued first, so message filters (accelerators, dialog navigation) see the key.
        PendingKey pending;
        pending.number = S().nextKey++;
        pending.receiver = watched;
        pending.event.reset(static_cast<QKeyEvent*>(key->clone()));
        if (S().pendingKeys.size() >= 64) S().pendingKeys.pop_front();
        LPARAM lParam = static_cast<LPARAM>((static_cast<std::uint64_t>(pending.number) << 32) |
                                            1u);
        if (type == QEvent::KeyRelease) lParam |= static_cast<LPARAM>(0xC0000000u);
        // Alt itself and F10 are system keys, as keys held with Alt are: they enter the menu bar.
        bool alt = (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt ||
                   key->key() == Qt::Key_F10;
        UINT msg = type == QEvent::KeyPress ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                            : (alt ? WM_SYSKEYUP : WM_KEYUP);
        S().pendingKeys.push_back(std::move(pending));
        PostMessageW(hwnd, msg, VirtualKey(key), lParam);
        return true;
    }
};

// Changes to a window's widget that the core made or asked for: the widget tells the core
// nothing of them.
template <class Change>
void PlaceQuietly(QWidget* widget, Change change) {
    auto* own = dynamic_cast<WindowWidget*>(widget);
    if (own) own->placing = true;
    change();
    if (own) own->placing = false;
}

// A top-level window's track sizes become its widget's limits, so the user cannot drag it smaller
// (or larger) than the window allows. A window without limits (any more: a frame style taken away)
// has none on its widget either, or the widget would stay larger than the window.
void ApplySizeLimits(HWND hwnd, QWidget* widget) {
    if (!widget->isWindow()) return;
    MINMAXINFO info;
    if (!QueryMinMaxInfo(hwnd, &info)) {
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    auto limit = [](LONG v) { return static_cast<int>(std::clamp<LONG>(v, 0, QWIDGETSIZE_MAX)); };
    widget->setMinimumSize(limit(info.ptMinTrackSize.x), limit(info.ptMinTrackSize.y));
    widget->setMaximumSize(limit(info.ptMaxTrackSize.x), limit(info.ptMaxTrackSize.y));
}

// A window given WS_EX_APPWINDOW after it was made (the program's main dialog) leaves its owner's
// widget before it shows: on the desktop a window transient for another one is that window's
// dialog, which the desktop may place as it likes and keep off the taskbar.
void StandAloneIfAppWindow(HWND hwnd, QWidget* widget) {
    if (!widget->isWindow() || !widget->parentWidget()) return;
    if (!(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW)) return;
    const QRect placed = widget->geometry();
    PlaceQuietly(widget, [&] {
        widget->setParent(nullptr, (widget->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
        widget->setGeometry(placed);
    });
}

// A popup window without a caption has no frame at all; one given a caption later (a video window
// that starts to float) gets its frame back.
Qt::WindowFlags FrameHints(DWORD style) {
    Qt::WindowFlags hints = TitleBarHints(style);
    if ((style & WS_POPUP) && !(style & WS_CAPTION)) hints |= Qt::FramelessWindowHint;
    return hints;
}

// A style change made while the window was hidden shows on the title bar from its next showing.
void ApplyTitleBarHints(HWND hwnd, QWidget* widget) {
    if (!widget->isWindow()) return;
    constexpr Qt::WindowFlags kHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                       Qt::WindowCloseButtonHint | Qt::FramelessWindowHint;
    const Qt::WindowFlags wanted = (widget->windowFlags() & ~kHints) |
                                   FrameHints(
                                       static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)));
    if (wanted == widget->windowFlags()) return;
    const QRect placed = widget->geometry();
    PlaceQuietly(widget, [&] {
        widget->setWindowFlags(wanted);
        widget->setGeometry(placed);
    });
}

Qt::WindowFlags FlagsFor(const CREATESTRUCTW& cs, bool owned) {
    DWORD style = static_cast<DWORD>(cs.style);
    Qt::WindowFlags flags = owned && !(cs.dwExStyle & WS_EX_APPWINDOW) ? Qt::Dialog : Qt::Window;
    if (cs.dwExStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool;
    flags |= FrameHints(style);
    if (cs.dwExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

class QtWindowView final : public IWindowView {
public:
    void Created(HWND hwnd, const CREATESTRUCTW& cs) override {
        if (!Active()) return;
        ViewRecord record;
        DWORD style = static_cast<DWORD>(cs.style);
        bool child = style & WS_CHILD;
        if (cs.hwndParent == HWND_MESSAGE) return;
        // An owned window is a window of its own over its owner (a top-level window), never a part
        // of a child control; an application window stands on its own.
        QWidget* parent = child                              ? WidgetOf(cs.hwndParent)
                          : (cs.dwExStyle & WS_EX_APPWINDOW) ? nullptr
                                                             : WidgetOf(GetOwnerWindow(hwnd));
        if (child && !parent) return;
        // Where the core placed the window (a default position and size are 0).
        RECT placed;
        GetWindowRect(hwnd, &placed);
        if (child) {
            RECT parentRect;
            GetWindowRect(cs.hwndParent, &parentRect);
            placed = RECT{placed.left - parentRect.left, placed.top - parentRect.top,
                          placed.right - parentRect.left, placed.bottom - parentRect.top};
        }
        int x = placed.left, y = placed.top;
        int w = placed.right - placed.left, h = placed.bottom - placed.top;
        QWidget* widget = nullptr;
        auto maker = S().makers.find(hwnd);
        if (maker != S().makers.end()) {
            widget = maker->second(child ? parent : nullptr);
            S().makers.erase(maker);
        }
        if (!widget) widget = new WindowWidget(hwnd, child ? parent : nullptr, Qt::Widget);
        if (!child) {
            // A control that made a window of a kind of its own (a tip) keeps it; a plain window
            // without a parent is of kind Qt::Window and takes the kind its styles ask for.
            const Qt::WindowType kind = widget->windowType();
            const Qt::WindowFlags own = kind != Qt::Widget && kind != Qt::Window
                                            ? widget->windowFlags()
                                            : Qt::WindowFlags();
            widget->setParent(parent, own ? own : FlagsFor(cs, parent != nullptr));
            widget->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        widget->setProperty(kHwndProperty, QVariant::fromValue(reinterpret_cast<qulonglong>(hwnd)));
        widget->installEventFilter(&filter_);
        if (!child && cs.lpszName) widget->setWindowTitle(QString::fromWCharArray(cs.lpszName));
        widget->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
        if (child) widget->setEnabled(!(style & WS_DISABLED));
        if (cs.dwExStyle & WS_EX_ACCEPTFILES) AcceptFileDrops(hwnd, widget, true);
        record.widget = widget;
        S().records[hwnd] = record;
        if (style & WS_VISIBLE) widget->show();
    }

    void HeldInputDue(HWND, LPARAM lParam) override {
        auto& held = S().heldInput;
        auto it = std::find_if(held.begin(), held.end(), [lParam](const HeldInput& h) {
            return h.number == static_cast<std::uint32_t>(lParam);
        });
        if (it == held.end()) return;
        HeldInput input = std::move(*it);
        held.erase(it);
        if (!input.receiver) return;
        const bool replaying = std::exchange(S().replaying, true);
        QCoreApplication::sendEvent(input.receiver, input.event.get());
        S().replaying = replaying;
    }

    void Destroyed(HWND hwnd) override {
        S().makers.erase(hwnd);
        if (S().focus == hwnd) S().focus = nullptr;
        if (S().capture == hwnd) S().capture = nullptr;
        S().leaveTracked.erase(hwnd);
        S().alphas.erase(hwnd);
        auto it = S().records.find(hwnd);
        if (it == S().records.end()) return;
        if (QWidget* widget = it->second.widget) {
            widget->hide();
            widget->setProperty(kHwndProperty, QVariant());
            // Later: the window may be destroyed from inside one of its widget's own events.
            widget->deleteLater();
        }
        S().records.erase(it);
    }

    void Shown(HWND hwnd, int command) override {
        QWidget* widget = WidgetOf(hwnd);
        if (!widget) return;
        if (command != SW_HIDE) {
            ApplySizeLimits(hwnd, widget);
            StandAloneIfAppWindow(hwnd, widget);
            ApplyTitleBarHints(hwnd, widget);
        }
        switch (command) {
        case SW_HIDE: widget->hide(); break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: widget->showMinimized(); break;
        case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
        case SW_RESTORE: widget->showNormal(); break;
        case SW_SHOWNOACTIVATE:
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->show();
            break;
        default: widget->show(); break;
        }
        if (command != SW_HIDE && widget->isWindow()) {
            const std::wstring title = widget->windowTitle().toStdWString();
            uiscript::LogQuestion("shown", title);
            if (uiscript::TakeMatching("close", title)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }

    void Placed(HWND hwnd, const RECT& local, HWND insertAfter, UINT flags) override {
        QWidget* w = WidgetOf(hwnd);
        if (!w) return;
        // A shown window whose style changed takes its new frame now (a hidden one at its showing).
        if ((flags & SWP_FRAMECHANGED) && w->isWindow() && w->isVisible()) {
            ApplyTitleBarHints(hwnd, w);
            if (!w->isVisible()) w->show();
        }
        auto* dragged = dynamic_cast<WindowWidget*>(w);
        if (!dragged || !dragged->draggedByDesktop) {
            PlaceQuietly(w, [&] {
                ApplySizeLimits(hwnd, w);
                w->setGeometry(local.left, local.top, local.right - local.left,
                               local.bottom - local.top);
            });
        }
        if (flags & SWP_NOZORDER) return;
        if (insertAfter == HWND_BOTTOM) w->lower();
        else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) w->raise();
        else if (QWidget* above = WidgetOf(insertAfter)) w->stackUnder(above);
        if (w->isWindow() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
            bool visible = w->isVisible();
            w->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
            if (visible) w->show();
        }
    }

    void TextChanged(HWND hwnd, const std::wstring& text) override {
        QWidget* widget = WidgetOf(hwnd);
        if (widget && widget->isWindow()) widget->setWindowTitle(QString::fromStdWString(text));
    }

    void IconsChanged(HWND hwnd, HICON big, HICON small) override {
        QWidget* widget = WidgetOf(hwnd);
        if (!widget || !widget->isWindow()) return;
        // The pixels are copied: the icons may go before the window does.
        QIcon icon;
        for (HICON each : {big, small})
            if (const QImage* pixels = qtgdi::IconImage(each))
                icon.addPixmap(QPixmap::fromImage(*pixels));
        widget->setWindowIcon(icon);
    }

    void CaptionPressed(HWND hwnd) override {
        QWidget* widget = WidgetOf(hwnd);
        if (!widget || !widget->isWindow()) return;
        if (QWindow* window = widget->windowHandle(); window && window->startSystemMove()) return;
        QCoreApplication::instance()->installEventFilter(new CaptionDrag(hwnd, QCursor::pos()));
    }

    InputFilter filter_;
};

QtWindowView* g_view = nullptr;
QApplication* g_app = nullptr;
bool g_initDone = false;
bool g_initResult = false;

}  // namespace

bool Active() { return S().active && QThread::currentThread() == S().uiThread; }

Qt::WindowFlags TitleBarHints(DWORD style) {
    // An overlapped window always has a caption; a popup window only when its style says so.
    const bool caption = !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
    Qt::WindowFlags hints = Qt::CustomizeWindowHint;
    if (!caption) return hints;
    // The window menu goes with every title bar, as in Qt's own defaults for dialogs. A title bar
    // without any button Qt announces through the allowed actions alone, which some window
    // managers ignore.
    hints |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    // The buttons belong to the system menu: without it the title bar has none.
    if (!(style & WS_SYSMENU)) return hints;
    hints |= Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) hints |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) hints |= Qt::WindowMaximizeButtonHint;
    return hints;
}

QWidget* WidgetOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = S().records.find(hwnd);
    return it == S().records.end() ? nullptr : it->second.widget.data();
}

HWND HwndOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        QVariant value = widget->property(kHwndProperty);
        if (value.isValid()) {
            auto hwnd = reinterpret_cast<HWND>(value.toULongLong());
            if (IsWindow(hwnd)) return hwnd;
        }
        // A window that mirrors none is Qt's own (a file chooser, a message box, a pop-up list),
        // even when its parent is one of ours: its input is its own.
        if (widget->isWindow()) return nullptr;
    }
    return nullptr;
}

void SetWidgetMaker(HWND hwnd, WidgetMaker maker) {
    if (Active()) S().makers[hwnd] = std::move(maker);
}

void ReplayKey(HWND hwnd, UINT, LPARAM lParam) {
    auto number = static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32);
    if (!number) return;
    auto& keys = S().pendingKeys;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->number != number) continue;
        PendingKey pending = std::move(*it);
        keys.erase(it);
        QObject* receiver = pending.receiver.data();
        if (!receiver) return;
        S().replaying = true;
        QCoreApplication::sendEvent(receiver, pending.event.get());
        S().replaying = false;
        return;
    }
}

WPARAM KeyModifiers(LPARAM lParam) {
    auto number = static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32);
    Qt::KeyboardModifiers mods = S().modifiers;
    for (auto& pending : S().pendingKeys)
        if (pending.number == number && number) mods = pending.event->modifiers();
    return MouseKeys(Qt::NoButton, mods) | ((mods & Qt::AltModifier) ? 0x20 : 0);
}

wchar_t KeyCharacter(LPARAM lParam) {
    auto number = static_cast<std::uint32_t>(static_cast<std::uint64_t>(lParam) >> 32);
    if (!number) return 0;
    for (auto& pending : S().pendingKeys) {
        if (pending.number != number) continue;
        const QString text = pending.event->text();
        return text.isEmpty() || !text.front().isPrint()
                   ? 0
                   : static_cast<wchar_t>(text.front().unicode());
    }
    return 0;
}

QPainter* CurrentPainter(HWND hwnd) {
    auto it = S().painters.find(hwnd);
    return it == S().painters.end() ? nullptr : it->second;
}

void PaintThrough(HWND hwnd, QPainter* painter) {
    // A paint of the same window already in progress (a nested repaint) gets its painter back.
    QPainter* outer = CurrentPainter(hwnd);
    S().painters[hwnd] = painter;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (outer) S().painters[hwnd] = outer;
    else S().painters.erase(hwnd);
}

void NoteFocus(HWND hwnd) {
    HWND old = S().focus;
    if (old == hwnd) return;
    S().focus = hwnd;
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

}  // namespace qtview

using namespace qtview;

bool InitWindowLayer(int& argc, char** argv) {
    if (g_initDone) return g_initResult;
    g_initDone = true;
    RegisterWindowClasses();
    if (!QCoreApplication::instance()) {
        // Qt needs a platform plugin; without a display it refuses to start, so the offscreen
        // platform is taken when no display is named.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
            !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        g_app = new QApplication(argc, argv);
        InstallStandardDialogTexts(*g_app);
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    app->setQuitOnLastWindowClosed(false);
    S().active = true;
    S().uiThread = QThread::currentThread();
    QThread* uiThread = S().uiThread;
    SetMessageWaiterFactory([uiThread]() -> std::unique_ptr<IMessageWaiter> {
        if (QThread::currentThread() == uiThread) return MakeQtMessageWaiter();
        return MakeHeadlessMessageWaiter();
    });
    g_view = new QtWindowView;
    app->installEventFilter(&g_view->filter_);
    InstallCursorTracking(app);
    InstallScreenMonitors();
    InstallDesktopMoveWatch(app);
    SetWindowView(g_view);
    g_initResult = true;
    return true;
}

bool qtview::MovingByDesktop(HWND hwnd, QPoint at) {
    auto* widget = dynamic_cast<WindowWidget*>(qtview::WidgetOf(hwnd));
    if (!widget || !widget->isWindow()) return false;
    RECT was{};
    GetWindowRect(hwnd, &was);
    if (was.left == at.x() && was.top == at.y()) return false;
    widget->draggedByDesktop = true;
    SetWindowPos(hwnd, nullptr, at.x(), at.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    widget->draggedByDesktop = false;
    return true;
}

void qtview::MoveByDesktopEnded(HWND hwnd) {
    auto* widget = dynamic_cast<WindowWidget*>(qtview::WidgetOf(hwnd));
    if (widget && widget->isWindow() && IsWindow(hwnd) && !IsZoomed(hwnd)) widget->DesktopMoved();
}

void ShutdownWindowLayer() {
    if (!g_initResult) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Geometry, focus and state.

namespace {

POINT Origin(HWND hwnd) {
    // Screen position of the window's client area.
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return POINT{};
    return POINT{r.left, r.top};
}

}  // namespace

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!point || !IsWindow(hwnd)) return FALSE;
    POINT origin = Origin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (!point || !IsWindow(hwnd)) return FALSE;
    POINT origin = Origin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a = from ? Origin(from) : POINT{};
    POINT b = to ? Origin(to) : POINT{};
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!IsWindow(hwnd)) return FALSE;
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    BOOL wasDisabled = (style & WS_DISABLED) ? TRUE : FALSE;
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    SetWindowLongPtrW(hwnd, GWL_STYLE, enable ? (style & ~WS_DISABLED) : (style | WS_DISABLED));
    // Qt would carry a disabled top-level widget's state to every window it owns: a top-level
    // window's state stays with the core, and the input filter refuses its input.
    if (QWidget* w = WidgetOf(hwnd); w && !w->isWindow()) w->setEnabled(enable);
    if (!enable && S().focus == hwnd) S().focus = nullptr;
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    if (!parent || !IsWindow(hwnd)) return FALSE;
    for (HWND w = hwnd; w && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w))
        if (GetParent(w) == parent) return TRUE;
    return FALSE;
}

HWND SetFocus(HWND hwnd) {
    HWND old = S().focus;
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (QWidget* w = WidgetOf(hwnd)) {
        S().settingFocus = true;
        w->setFocus(Qt::OtherFocusReason);
        S().settingFocus = false;
    }
    NoteFocus(hwnd);
    return old;
}

HWND GetFocus() { return IsWindow(S().focus) ? S().focus : nullptr; }

HWND GetActiveWindow() { return GetAncestor(GetFocus(), GA_ROOT); }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!IsWindow(hwnd)) return FALSE;
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        // Widgets belong to the UI thread: another thread posts the request there. A window of a
        // thread without widgets has nothing to repaint.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return TRUE;
        const bool whole = rect == nullptr;
        const RECT area = rect ? *rect : RECT{};
        // Qt's event queue hands the request over behind a lock that ThreadSanitizer does not
        // see; this one, held while the request is made and taken before it is read, it does.
        static std::mutex handOver;
        std::lock_guard posting(handOver);
        QMetaObject::invokeMethod(
            app,
            [hwnd, whole, area, erase] {
                { std::lock_guard taken(handOver); }
                if (IsWindow(hwnd) &&
                    GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
                    InvalidateRect(hwnd, whole ? nullptr : &area, erase);
            },
            Qt::QueuedConnection);
        return TRUE;
    }
    if (QWidget* w = WidgetOf(hwnd)) {
        if (rect)
            w->update(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        else w->update();
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    if (QWidget* w = WidgetOf(hwnd); w && w->isVisible()) w->repaint();
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = S().capture;
    S().capture = hwnd;
    if (QWidget* w = WidgetOf(hwnd)) w->grabMouse();
    return old;
}

BOOL ReleaseCapture() {
    HWND old = S().capture;
    S().capture = nullptr;
    if (QWidget* w = WidgetOf(old)) w->releaseMouse();
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(S().capture) ? S().capture : nullptr; }

namespace {

bool Layered(HWND hwnd) {
    return IsWindow(hwnd) &&
           (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) & WS_EX_LAYERED);
}

}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE alpha, DWORD flags) {
    if (!Layered(hwnd)) return FALSE;
    if (!(flags & LWA_ALPHA)) return TRUE;
    if (alpha == 255) S().alphas.erase(hwnd);
    else S().alphas[hwnd] = alpha;
    if (QWidget* w = WidgetOf(hwnd)) w->setWindowOpacity(alpha / 255.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    if (!Layered(hwnd)) return FALSE;
    auto it = S().alphas.find(hwnd);
    if (key) *key = 0;
    if (alpha) *alpha = it == S().alphas.end() ? 255 : it->second;
    if (flags) *flags = LWA_ALPHA;
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(track->hwndTrack))
        return FALSE;
    HWND hwnd = track->hwndTrack;
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_LEAVE) S().leaveTracked.erase(hwnd);
        return TRUE;
    }
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    QWidget* w = WidgetOf(hwnd);
    if (w && (!w->isVisible() || !w->rect().contains(w->mapFromGlobal(QCursor::pos())))) {
        S().leaveTracked.erase(hwnd);
        PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    S().leaveTracked.insert(hwnd);
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    if (!Active()) return nullptr;
    return HwndOf(QApplication::widgetAt(point.x, point.y));
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

short GetKeyState(int virtualKey) {
    Qt::KeyboardModifiers mods = S().modifiers;
    bool down = false;
    switch (virtualKey) {
    case 0x10: down = mods & Qt::ShiftModifier; break;
    case 0x11: down = mods & Qt::ControlModifier; break;
    case 0x12: down = mods & Qt::AltModifier; break;
    default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}
