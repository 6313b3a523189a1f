#pragma once
// A toolbar made from a toolbar resource in a dialog, over a placeholder control of the dialog's
// template: the placeholder is hidden, the toolbar takes its top-left corner at the toolbar's own
// size and follows it when it moves. Button tooltips are the strings of their commands. The
// dialog offers its messages to ProcessWindowMessage (map 0) for the tooltip requests; the
// toolbar's clicks reach the dialog as WM_COMMAND. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"

class CToolbarInDlgAutoPos : public CMessageMap {
public:
    CToolbarInDlgAutoPos() = default;
    CToolbarInDlgAutoPos(const CToolbarInDlgAutoPos&) = delete;
    CToolbarInDlgAutoPos& operator=(const CToolbarInDlgAutoPos&) = delete;

    // False when the placeholder is missing or the toolbar cannot be made. extraStyle adds to the
    // toolbar's styles (WS_TABSTOP puts its buttons in the dialog's keyboard cycle).
    bool Create(int toolbarResource, int placeholderId, HWND dialog, DWORD extraStyle = 0);
    HWND GetToolbar() const { return toolbar_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    HWND toolbar_ = nullptr;
    SIZE size_{};
    CContainedWindow placeholder_{this, 1};
};
