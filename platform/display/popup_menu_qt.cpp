// Tracking a pop-up menu: WM_INITMENUPOPUP lets the window bring the states up to date, then Qt
// shows the items while the thread's messages keep flowing.

#include "platform/display/win_menu.h"

#include "platform/display/image_list_qt.h"
#include "platform/display/menu_items.h"
#include "platform/display/qt_modal_loop.h"
#include "platform/display/qt_view.h"
#include "platform/ui_script.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <string>
#include <vector>

namespace {

// Where the side key goes, owned by whoever set it; null when the menu does not come from a menu
// bar. It stays set until the next SetMenuBarSideKeys, so the int must outlive the tracking.
thread_local int* t_sideKeys = nullptr;
thread_local bool t_selectFirst = false;

// Left and Right at the first level of a menu opened from a menu bar: the bar's neighbours.
class SideKeys final : public QObject {
public:
    SideKeys(QMenu* menu, int* side) : menu_(menu), side_(side) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Keys sent to a sub-menu pass through, so Left there keeps Qt's own meaning of going back
        // one level.
        if (watched != menu_ || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
        // Right opens a sub-menu where there is one.
        if (key == Qt::Key_Right && menu_->activeAction() && menu_->activeAction()->menu())
            return false;
        *side_ = key == Qt::Key_Left ? -1 : 1;
        // Closing triggers no action, so the tracking ends with nothing chosen and the caller
        // learns the direction from side alone.
        menu_->close();
        return true;
    }

private:
    QMenu* menu_;
    int* side_;
};

// Tells the window about the whole tree before anything shows, parents before their sub-menus. The
// message goes out before the items are read, because its handler may change them. Positions count
// separators too: a sub-menu after one item and one separator gets 2.
void InitTree(HWND hwnd, HMENU menu, int position) {
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0));
    int index = 0;
    for (auto& item : menuinternal::Items(menu)) {
        if (item.sub) InitTree(hwnd, item.sub, index);
        ++index;
    }
}

// Builds the Qt menu as a snapshot of the items, recursing into sub-menus. A sub-menu's entry
// takes over only its text and enabled state.
void Fill(QMenu* qmenu, HMENU menu) {
    for (auto& item : menuinternal::Items(menu)) {
        if (item.type & MF_SEPARATOR) {
            qmenu->addSeparator();
            continue;
        }
        QString text = QString::fromStdWString(item.text);
        if (item.sub) {
            QMenu* sub = qmenu->addMenu(text);
            sub->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, item.sub);
            continue;
        }
        QAction* action = qmenu->addAction(text);
        // The command id travels with the action; TrackPopupMenu reads it back from the triggered
        // one.
        action->setData(item.id);
        if (const QImage* image = qtgdi::BitmapImage(item.bitmap))
            action->setIcon(QIcon(QPixmap::fromImage(*image)));
        action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        if (item.state & MFS_DEFAULT) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        if (item.state & MF_CHECKED) {
            // Qt ignores setChecked on an action that is not checkable, so this comes first.
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

}  // namespace

namespace menuinternal {

void SetMenuBarSideKeys(int* side, bool selectFirst) {
    t_sideKeys = side;
    // Without a side pointer the first-item request is dropped as well.
    t_selectFirst = side && selectFirst;
}

}  // namespace menuinternal

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!IsMenu(menu) || !IsWindow(hwnd)) return FALSE;
    if (!(flags & TPM_NONOTIFY)) InitTree(hwnd, menu, 0);
    UINT chosen = 0;
    // A scripted answer is a decimal command id and no menu is shown; text that is not a number
    // gives 0, nothing chosen. A scripted run without an answer also chooses nothing.
    if (auto answer = uiscript::TakeAnswer("popup")) {
        chosen = static_cast<UINT>(std::wcstoul(answer->c_str(), nullptr, 10));
        // Only an enabled item can be chosen.
        if (chosen && (GetMenuState(menu, chosen, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
            chosen = 0;
        // All bits set is the answer for an id that the menu does not hold.
        if (GetMenuState(menu, chosen, MF_BYCOMMAND) == static_cast<UINT>(-1)) chosen = 0;
    } else if (!uiscript::Scripted() && qtview::Active()) {
        QMenu qmenu;
        Fill(&qmenu, menu);
        SideKeys sideKeys(&qmenu, t_sideKeys);
        if (t_sideKeys) qmenu.installEventFilter(&sideKeys);
        // A menu opened from the keyboard shows its first item chosen, as the Down key chooses it:
        // a sub-menu there stays closed.
        if (t_sideKeys && t_selectFirst) {
            // Queued, so that the key arrives once the loop below runs and the menu is already up.
            QMetaObject::invokeMethod(
                &qmenu,
                [menu = &qmenu] {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &down);
                },
                Qt::QueuedConnection);
        }
        QAction* action = nullptr;
        QtModalLoop loop;
        // The top menu's signal also reports actions triggered in its sub-menus, so one connection
        // covers the tree.
        QObject::connect(&qmenu, &QMenu::triggered, [&action](QAction* a) { action = a; });
        QObject::connect(&qmenu, &QMenu::aboutToHide, [&loop] { loop.Done(); });
        qmenu.popup(QPoint(x, y));
        // A menu that did not come up would never signal its hiding, so the loop is not entered
        // for it. After a quit the menu is still open and is closed here.
        if (qmenu.isVisible() && !loop.Run()) qmenu.close();
        if (action) chosen = action->data().toUInt();
    }
    // The caller wants the id itself, 0 for none, and no WM_COMMAND is sent.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Posted, not sent: the window handles the command after this call has returned.
    if (chosen) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}
