/*
 * Joins the seek control to a panel: a window change attaches it, and the panel's own messages are
 * passed on.
 */
#include "ui/player/progress_logic.h"

#include "ui/player/c_progress_dlg.h"

ProgressControlIds ProgressLogic::ProgressIds() { return {.seekBar = CProgressDlg::kSeekBar}; }

bool ProgressLogic::OnWindowChanged(HWND) {
    // A null m_window makes this a detach.
    AttachProgress(registry_, m_window);
    return true;
}

BOOL ProgressLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    return ProcessProgressMessage(uMsg, wParam, lParam, lResult);
}
