#pragma once
// A link control of an own dialog, subclassed by an object with a message map of its own: what is
// sent to the control itself with WM_APP_NOTIFY (its target, its label) is taken there, whatever
// the dialog's own map routes. Main thread.

#include "app_ui/zo_base_logic.h"
#include "platform/contained_window.h"

class CLinkCtrl final : public CMessageMap {
public:
    // WM_APP_NOTIFY codes (wParam) the control takes; lParam is the text.
    static constexpr WPARAM kSetTarget = 26;
    static constexpr WPARAM kSetText = 27;

    // False when already attached or the window is not valid.
    BOOL SubclassWindow(HWND control) { return window_.SubclassWindow(control); }

    BEGIN_MSG_MAP(CLinkCtrl)
    MESSAGE_HANDLER(WM_APP_NOTIFY, OnAppNotify)
    END_MSG_MAP()

private:
    LRESULT OnAppNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);

    CContainedWindow window_{this};
};
