/*
 * Fills a list box with the layout texts and turns the user's choice into an index for the caller.
 * RunVideo3dTypeDialog keeps the logic object on its stack through the modal call: OnWindowChanged
 * fills the list, and ProcessWindowMessage stores the selection on OK and ends the dialog. The
 * result is read from the object afterwards, when the list is no longer needed.
 */
#include "ui/track_list/video3d_type_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_mgr.h"
#include "app/language_text.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/win_commctrl.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr UINT kDialogId = 11202;
constexpr int kListId = 11213;
// The layouts' texts in list order: string ids from 11241 on, with their English.
constexpr const wchar_t* kLayouts[] = {L"Horizontal pair", L"Horizontal half-size pair",
                                       L"Vertical pair", L"Vertical half-size pair"};
constexpr UINT kFirstLayoutTextId = 11241;

int SelectedData(HWND dialog) {
    const LRESULT selected = SendDlgItemMessageW(dialog, kListId, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return -1;
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kListId, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}

}  // namespace

bool Video3dTypeLogic::OnWindowChanged(HWND) {
    if (!m_window) return true;
    const auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    for (int i = 0; i < static_cast<int>(std::size(kLayouts)); ++i) {
        // For i = 2 this loads string 11243, with "Vertical pair" as its English, and the entry
        // gets 2 as its data.
        const std::wstring text = LoadText(*language, kFirstLayoutTextId + static_cast<UINT>(i),
                                           kLayouts[i]);
        const LRESULT at = SendDlgItemMessageW(m_window, kListId, LB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(text.c_str()));
        SendDlgItemMessageW(m_window, kListId, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    // A preselection outside the list, such as 7, selects nothing; SelectedData then gives -1,
    // which becomes layout 0.
    SendDlgItemMessageW(m_window, kListId, LB_SETCURSEL, static_cast<WPARAM>(preselect_), 0);
    // A dialog ended with OK before any command (by a skin or a script) keeps the preselection.
    layout_ = std::max(SelectedData(m_window), 0);
    return true;
}

BOOL Video3dTypeLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM,
                                            LRESULT& lResult, DWORD) {
    if (uMsg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        // Read before EndDialog, while the list can still be asked.
        layout_ = std::max(SelectedData(hWnd), 0);
        if (m_modalCb) m_modalCb->EndDialog(IDOK);
    } else if (id == IDCANCEL) {
        if (m_modalCb) m_modalCb->EndDialog(IDCANCEL);
    } else {
        return FALSE;
    }
    lResult = 0;
    return TRUE;
}

bool RunVideo3dTypeDialog(IZoQueryInterface* registry, HWND parent, int& layout) {
    Video3dTypeLogic logic(registry, layout);
    INT_PTR result = ComponentAccessor<IZoUiMgr>(registry, "ZoPlaylistFill")
                         .Get()
                         ->DoModalDialog(&logic, kDialogId, parent);
    // -1 means that no dialog ran, so the same logic object serves the program's own one.
    if (result == -1) {
        ZoDefaultModal<kDialogId, true> dialog(&logic);
        result = dialog.DoModal(parent);
    }
    // Anything but OK, a failed second try included, leaves the caller's layout unchanged.
    if (result != IDOK) return false;
    layout = logic.Layout();
    return true;
}
