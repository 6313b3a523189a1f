// Activating a window and asking the desktop for attention to it.

#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"

#include <QApplication>

using namespace qtview;

HWND SetActiveWindow(HWND hwnd) {
    // A control's handle is replaced by its top-level window here; a handle that has none ends the
    // call with null.
    hwnd = GetAncestor(hwnd, GA_ROOT);
    if (!hwnd) return nullptr;
    HWND previous = GetActiveWindow();
    if (QWidget* w = WidgetOf(hwnd)) {
        w->raise();
        w->activateWindow();
    }
    // Skipped when this window was active before, so a control inside it that holds the focus
    // keeps it.
    if (previous != hwnd) SetFocus(hwnd);
    return previous;
}

BOOL FlashWindowEx(const FLASHWINFO* info) {
    if (!info || !IsWindow(info->hwnd)) return FALSE;
    QWidget* w = WidgetOf(info->hwnd);
    if (!w) return FALSE;
    const BOOL wasActive = w->isActiveWindow() ? TRUE : FALSE;
    // Every flag value but FLASHW_STOP leads to the same alert; uCount and dwTimeout are not read.
    if (info->dwFlags != FLASHW_STOP) QApplication::alert(w->window());
    return wasActive;
}
