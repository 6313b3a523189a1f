#pragma once
// Makes a click on a trackbar's channel move the thumb there at once (the bar would page towards
// it) and tell the parent with WM_HSCROLL TB_ENDTRACK, as the end of a drag does. A press on the
// thumb still starts a drag. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"

class TrackbarClickPosExplicit final : public CMessageMap {
public:
    // False when the bar cannot be subclassed; it then keeps its own behaviour.
    bool SubclassWindow(HWND trackbar) { return bar_.SubclassWindow(trackbar) != FALSE; }

    BEGIN_MSG_MAP(TrackbarClickPosExplicit)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    END_MSG_MAP()

private:
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);

    CContainedWindow bar_{this};
};
