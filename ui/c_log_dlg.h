#pragma once
// The modeless "Log" window over the runs' log lines, which outlive it: made on the first show,
// hidden by OK, Cancel, Esc and its close box, and destroyed only with the program's main window.
// Its place is kept as the placement "Log". Main thread.

#include "app_ui/zo_logic_filters.h"
#include "platform/display/dialog_impl.h"
#include "platform/display/dialog_resize.h"
#include "ui/log_line_store.h"

class EncodingLogLines;
class IZoQueryInterface;

class CLogDlg : public CDialogImpl<CLogDlg> {
public:
    enum { IDD = 205 };
    static constexpr int kText = 1401;
    static constexpr int kClear = 1402;
    static constexpr int kCopy = 1403;

    CLogDlg(IZoQueryInterface* registry, EncodingLogLines& lines)
        : registry_(registry), lines_(lines) {}

    // Creates the window over parent when it does not exist, then shows and activates it.
    void Show(HWND parent);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

private:
    void OnInitDialog();
    void ShowAllLines();
    void OnLinesAdded(const LogLineStore::Removal& removal);

    IZoQueryInterface* registry_;
    EncodingLogLines& lines_;
    DialogResize resize_;
    CDlgBehavior<> keys_{&m_hWnd};
};
