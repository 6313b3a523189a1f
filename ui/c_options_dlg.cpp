/*
 * Loads the program's options into check boxes and writes them back on OK. ProcessWindowMessage
 * routes WM_INITDIALOG to OnInitDialog and the two closing commands to OnOk or straight to
 * EndDialog. The boxes themselves hold the pending choices, so until OK nothing outside the dialog
 * changes. Settings come from three sources: the settings store, the taskbar component and the
 * update check component.
 */
#include "ui/c_options_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_check_for_update.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_win7_specific.h"
#include "app/language_text.h"
#include "app/window_operations.h"
#include "platform/display/win_window_display.h"
#include "platform/window_geometry.h"
#include "playlist/finish_settings.h"

namespace {

struct CheckSetting {
    int control;
    FinishSetting setting;
};

// Both OnInitDialog and OnOk walk this table, so a row added here is loaded and stored without
// further code; its control must exist in the dialog.
constexpr CheckSetting kAtFinish[] = {
    {COptionsDlg::kShowLog, kFinishShowLog},
    {COptionsDlg::kOpenFolder, kFinishOpenFolder},
    {COptionsDlg::kPlayInPlayer, kFinishPlayInPlayer},
};
constexpr UINT kPlayInPlayerText = 406;
constexpr char kPlayerCode[] = "TSP";

}  // namespace

BOOL COptionsDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM,
                                       LRESULT& lResult, DWORD dwMsgMapID) {
    // Only the main message map, 0, is served; messages for alternate maps are declined.
    if (dwMsgMapID != 0) return FALSE;
    if (uMsg == WM_INITDIALOG) {
        OnInitDialog();
        lResult = TRUE;
        return TRUE;
    }
    if (uMsg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) OnOk();
    else if (LOWORD(wParam) == IDCANCEL) ::EndDialog(hWnd, IDCANCEL);
    else return FALSE;
    lResult = 0;
    return TRUE;
}

void COptionsDlg::OnInitDialog() {
    CenterWindow(m_hWnd);
    std::wstring player;
    ComponentAccessor<IZoOurProducts>(registry_).Get()->GetProductName(kPlayerCode, player,
                                                                       nullptr);
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    // The label is set at run time because it contains the product name looked up above; the
    // English text is passed along with the string id.
    SetDlgItemTextW(
        m_hWnd, kPlayInPlayer,
        FormatText(*language, kPlayInPlayerText, L"Listen output files with %s", player).c_str());
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    if (IsWindows7OrLater()) {
        CheckDlgButton(
            m_hWnd, kTaskbar,
            ComponentAccessor<IZoWin7Specific>(registry_).Get()->IsTaskbarFeaturesEnabled()
                ? BST_CHECKED
                : BST_UNCHECKED);
    } else {
        EnableWindow(GetDlgItem(m_hWnd, kTaskbar), FALSE);
    }
    // The glass look has no counterpart on this desktop: its box reads off and can not be changed,
    // and its stored value stays as it is.
    CheckDlgButton(m_hWnd, kUseAero, BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hWnd, kUseAero), FALSE);
    // Any non-zero value counts as checked, and the setting's own fallback is passed for the read.
    // OnOk writes only 1 or 0, so a stored 5 shows as checked and becomes 1 after OK.
    for (const CheckSetting& check : kAtFinish)
        CheckDlgButton(m_hWnd, check.control,
                       settings->ReadInt(check.setting.key, check.setting.fallback) != 0
                           ? BST_CHECKED
                           : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kUpdateCheck,
                   ComponentAccessor<IZoCheckForUpdate>(registry_).Get()->GetAutoCheck()
                       ? BST_CHECKED
                       : BST_UNCHECKED);
}

void COptionsDlg::OnOk() {
    auto checked = [this](int control) {
        return IsDlgButtonChecked(m_hWnd, control) == BST_CHECKED;
    };
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    // Mirrors the test in OnInitDialog. On an older system the taskbar box is disabled and was
    // never loaded, so reading it here could overwrite the setting with a state the user did not
    // choose.
    if (IsWindows7OrLater()) {
        auto taskbar = ComponentAccessor<IZoWin7Specific>(registry_).Get();
        // The setter is called only for a real change, so confirming an untouched box does not
        // switch the feature again.
        if (checked(kTaskbar) != taskbar->IsTaskbarFeaturesEnabled())
            taskbar->SetTaskbarFeaturesEnabled(checked(kTaskbar));
    }
    for (const CheckSetting& check : kAtFinish)
        settings->WriteInt(check.setting.key, checked(check.control) ? 1 : 0);
    ComponentAccessor<IZoCheckForUpdate>(registry_).Get()->SetAutoCheck(checked(kUpdateCheck));
    ::EndDialog(m_hWnd, IDOK);
}

INT_PTR RunOptionsDialog(IZoQueryInterface* registry, HWND owner) {
    COptionsDlg dialog(registry);
    return dialog.DoModal(owner);
}
