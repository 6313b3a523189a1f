#pragma once
// What a dialog does, apart from the window that shows it. A logic is attached to a dialog when the
// dialog initialises (OnWindowChanged may refuse it) and detached when the dialog is destroyed;
// the dialog never owns it. A logic destroyed while attached tells its dialog, which then routes
// nothing more to it. Main thread.

#include "platform/msg_map.h"

// Ends the modal dialog that hosts a logic.
class ZoLogicModalDialogCb {
public:
    virtual void EndDialog(int result) = 0;

protected:
    ~ZoLogicModalDialogCb() = default;
};

// The dialog side of an attachment: told when the logic goes away first.
class ZoLogicHost {
public:
    virtual void ForgetLogic() = 0;

protected:
    ~ZoLogicHost() = default;
};

// A control notification of the program's own windows: wParam names what happened.
constexpr UINT WM_APP_NOTIFY = WM_APP + 0x114;
// Answered by every own modeless dialog with its resource id.
constexpr UINT WM_APP_GET_DIALOG_ID = WM_APP + 0x150;
// Posted by a logic to its own window after the window's first show, to run its first-show work.
constexpr UINT WM_APP_SHOW_ON_START = WM_APP + 0x151;

class ZoBaseLogic {
public:
    ZoBaseLogic() = default;
    virtual ~ZoBaseLogic() {
        if (m_host) m_host->ForgetLogic();
    }
    ZoBaseLogic(const ZoBaseLogic&) = delete;
    ZoBaseLogic& operator=(const ZoBaseLogic&) = delete;

    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID) = 0;
    // After m_window changed, on attach and on detach; on attach false refuses the window.
    virtual bool OnWindowChanged(HWND previous) = 0;

    HWND* m_windowRef = &m_window;
    HWND m_window = nullptr;
    ZoLogicModalDialogCb* m_modalCb = nullptr;  // not owned; set while a modal dialog hosts it
    ZoLogicHost* m_host = nullptr;              // not owned; the dialog it is attached to
};

// A logic without behaviour that accepts every window.
class ZoEmptyLogic final : public ZoBaseLogic {
public:
    BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) override {
        return FALSE;
    }
    bool OnWindowChanged(HWND) override { return true; }
};
