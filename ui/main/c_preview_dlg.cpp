/*
 * Passes each message through two bases in turn: one that the logic's window consumes never
 * reaches the buffered painting, whose drawing is a plain black fill.
 */
#include "ui/main/c_preview_dlg.h"

BOOL CPreviewDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& lResult, DWORD dwMsgMapID) {
    if (ZoModelessWindow<CPreviewDlgImpl>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult,
                                                                dwMsgMapID))
        return TRUE;
    return CBufferedPaintImplEx<CPreviewDlg>::ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                   lResult, dwMsgMapID);
}

void CPreviewDlg::DoPaint(HDC dc, RECT& rect) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &rect, black);
    // Made and deleted within the call, so repeated painting leaks no brush.
    DeleteObject(black);
}
