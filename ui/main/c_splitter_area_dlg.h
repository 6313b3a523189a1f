#pragma once
// The dialog of a splitter area (214 side by side, 217 one above the other): two pane placeholders
// and the bar 2202 between them; its logic lays the panes out. Deletes itself after its window is
// gone. Main thread.

#include "platform/dialog_impl.h"

class PanelWindowLogic;

class CSplitterAreaDlg : public CDialogImplBase {
public:
    static constexpr int kPaneFirst = 2201;   // 214: left pane
    static constexpr int kBar = 2202;
    static constexpr int kPaneSecond = 2203;  // 214: right pane
    static constexpr int kPaneUpper = 2204;   // 217
    static constexpr int kPaneLower = 2206;   // 217

    // The window as a child of the parent, or null (the object is then deleted).
    static HWND Create(int dialogId, PanelWindowLogic* logic, HWND parent);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    void OnFinalMessage(HWND hwnd) override;

private:
    CSplitterAreaDlg(int dialogId, PanelWindowLogic* logic) : dialogId_(dialogId), logic_(logic) {}

    int dialogId_;
    PanelWindowLogic* logic_;
};
