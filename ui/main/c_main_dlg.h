#pragma once
// The visible main window (dialog 201): lays out its placeholders when resized and hands its
// logic the window and the convert commands. Deletes itself after its window is gone. Main thread.

#include "platform/dialog_impl.h"
#include "ui/main/dialog_resize.h"

class MainLogic;

class CMainDlg : public CDialogImpl<CMainDlg> {
public:
    static constexpr int IDD = 201;

    // The window, owned by the parent, or null (the object is then deleted).
    static HWND CreateFor(MainLogic* logic, HWND parent);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    void OnFinalMessage(HWND hwnd) override;

private:
    explicit CMainDlg(MainLogic* logic) : logic_(logic) {}

    MainLogic* logic_;
    DialogResize resize_;
};
