/*
 * Runs one class registration function after another on the first call; a static flag, set before
 * the first of them, makes later or nested calls return at once.
 */
#include "platform/display/qt_window_classes.h"

#include "platform/win_user.h"

void RegisterWindowClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterComboBoxClass();
    RegisterListViewClass();
    RegisterListBoxClass();
    RegisterProgressClass();
    RegisterTrackbarClass();
    RegisterLinkClass();
    RegisterTabClass();
    RegisterToolbarClass();
    RegisterTooltipClass();
    RegisterRebarClass();
    RegisterScrollBarClass();
    RegisterDialogClass();
}
