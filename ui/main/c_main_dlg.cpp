#include "ui/main/c_main_dlg.h"

BOOL CMainDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT&, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG:
        // In place before the logic, which is attached next, builds the panels over the placeholders.
        resize_.Init(hWnd, {{1002, DialogResize::SizeX},
                            {1003, DialogResize::SizeX | DialogResize::SizeY},
                            {1005, DialogResize::SizeX | DialogResize::MoveY},
                            {1004, DialogResize::CenterX | DialogResize::MoveY},
                            {kStatusText, DialogResize::MoveX | DialogResize::MoveY}});
        return FALSE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) resize_.Layout();
        return FALSE;
    default:
        return FALSE;
    }
}
