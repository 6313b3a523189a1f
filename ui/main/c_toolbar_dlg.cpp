#include "ui/main/c_toolbar_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_ui_update.h"
#include "platform/win_menu.h"
#include "platform/win_window.h"
#include "ui/command_ids.h"
#include "ui/main/button_strip_window.h"

namespace {

// The tool bar as its resource lists it; "Convert checked tracks" (index 4) is taken out again when
// the bar is built, since both convert commands convert every track.
constexpr int kConvertCheckedIndex = 4;

std::vector<StripButton> ToolBarButtons() {
    return {
        {ID_ADD_FILES, L"Add Files", nullptr},
        {ID_ADD_DIRECTORY, L"Add Directory", nullptr},
        {ID_REMOVE_SELECTED, L"Remove Selected", nullptr},
        {ID_REMOVE_ALL, L"Remove All", nullptr},
        {ID_CONVERT_CHECKED, L"Convert checked tracks", nullptr},
        {ID_CONVERT_ALL, L"Convert all tracks", nullptr},
    };
}

}  // namespace

void CToolbarDlg::OnInitDialog() {
    const int top = 6;
    toolBar_ = ButtonStripWindow::Create(m_hWnd, kToolBarId, 4, top, ToolBarButtons());
    if (toolBar_) SendMessageW(toolBar_, TB_DELETEBUTTON, kConvertCheckedIndex, 0);
    const int toolBarWidth = toolBar_ ? static_cast<int>(SendMessageW(toolBar_, TB_GETIDEALWIDTH, 0, 0)) : 0;
    HMENU menu = GetMenu(GetComponent<IZoBaseProgramStuff>()->GetMainWindow());
    menuBar_ = ButtonStripWindow::Create(m_hWnd, kMenuBarId, 4 + toolBarWidth + 16, top,
                                         ButtonStripWindow::MenuButtons(menu));

    auto update = GetComponent<IZoUiUpdate>();
    update->AddToolBar(toolBar_);
    if (menuBar_) update->HookWindow(menuBar_);
    update->UpdateNow(true);
}

BOOL CToolbarDlg::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult, DWORD) {
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog();
        return FALSE;
    case WM_COMMAND:
        if (HIWORD(wParam) != 0) return FALSE;
        // Whatever the sender gave as lParam, the main dialog gets the bare command.
        PostMessageW(GetParent(m_hWnd), WM_COMMAND, LOWORD(wParam), 0);
        lResult = 0;
        return TRUE;
    default:
        return FALSE;
    }
}
