// Tracking a pop-up menu: WM_INITMENUPOPUP lets the window bring the states up to date, then Qt
// shows the items.

#include "platform/win_menu.h"

#include "platform/image_list_qt.h"
#include "platform/menu_items.h"
#include "platform/qt_view.h"
#include "platform/ui_script.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>


namespace {

// Each menu is announced to the window before its own items are read, because the handler may
// change them; submenus follow, depth first. The index counts separators too: in a menu of item,
// separator, submenu, the submenu is announced with position 2.
void InitTree(HWND hwnd, HMENU menu, int position) {
    SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0));
    int index = 0;
    for (auto& item : menuinternal::Items(menu)) {
        if (item.sub) InitTree(hwnd, item.sub, index);
        ++index;
    }
}

// Recurses into submenus, keeping the order of the items. Each plain action carries its command id
// as data, which is how TrackPopupMenu learns what was chosen. A greyed submenu is filled as well,
// but disabled.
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
        action->setData(item.id);
        if (const QImage* image = qtgdi::BitmapImage(item.bitmap)) action->setIcon(QIcon(QPixmap::fromImage(*image)));
        action->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        if (item.state & MFS_DEFAULT) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        if (item.state & MF_CHECKED) {
            // Qt ignores setChecked on an action that is not checkable, so this must come first.
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!IsMenu(menu) || !IsWindow(hwnd)) return FALSE;
    if (!(flags & TPM_NONOTIFY)) InitTree(hwnd, menu, 0);
    UINT chosen = 0;
    if (auto answer = uiscript::TakeAnswer("popup")) {
        // The answer is a decimal id: "120" gives 120, and text that does not start with a number
        // gives 0, which means nothing was chosen.
        chosen = static_cast<UINT>(std::wcstoul(answer->c_str(), nullptr, 10));
        // Only an enabled item can be chosen.
        if (chosen && (GetMenuState(menu, chosen, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) chosen = 0;
        if (GetMenuState(menu, chosen, MF_BYCOMMAND) == static_cast<UINT>(-1)) chosen = 0;
    } else if (!uiscript::Scripted() && qtview::Active()) {
        QMenu qmenu;
        Fill(&qmenu, menu);
        // Blocks in an event loop of its own until the menu closes; null when it was dismissed
        // without a choice.
        QAction* action = qmenu.exec(QPoint(x, y));
        if (action) chosen = action->data().toUInt();
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Posted, not sent, so the window handles the command from its message loop after this call
    // has returned.
    if (chosen) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}
