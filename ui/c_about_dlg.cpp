/*
 * Fills the About box when it opens and turns control notifications into commands. OnInitDialog
 * sets up the font, tabs and icon, and OnNotify posts a WM_COMMAND to the dialog itself for a tab
 * change or a link activation.
 */
#include "ui/c_about_dlg.h"

#include "app/window_operations.h"
#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_tab.h"
#include "platform/resource_module.h"
#include "platform/win_window.h"
#include "ui/show_about_logic.h"

namespace {

constexpr double kLegalFontScale = 0.9;

void InsertTab(HWND tabs, int at, const wchar_t* text) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    // pszText isn't const because TCITEMW also serves to read texts back; inserting a tab only
    // reads it.
    item.pszText = const_cast<wchar_t*>(text);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

LRESULT CAboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    using namespace aboutbox;
    legalFont_.ScaleControlFont(kLegalFontScale, GetDlgItem(m_hWnd, kLegalNotice));
    HWND tabs = GetDlgItem(m_hWnd, kTabs);
    wchar_t text[64];
    const int names[] = {10074, 10075, 10076};
    const wchar_t* english[] = {L"General", L"Computer", L"Copyrights"};
    for (int i = 0; i < 3; ++i) {
        // LoadStringW returns the number of characters copied, and 0 when the string is missing,
        // so each tab falls back to its English name on its own.
        const bool loaded = LoadStringW(GetResourceInstance(), static_cast<UINT>(names[i]), text,
                                        64) > 0;
        InsertTab(tabs, i, loaded ? text : english[i]);
    }
    if (icon_) SendDlgItemMessageW(m_hWnd, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
    CenterWindow(m_hWnd);
    // The binding then attaches the logic.
    handled = FALSE;
    return TRUE;
}

LRESULT CAboutDlg::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    using namespace aboutbox;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    handled = FALSE;
    if (!header) return 0;
    if (header->idFrom == static_cast<UINT_PTR>(kTabs) && header->code == TCN_SELCHANGE) {
        const auto tab = SendDlgItemMessageW(m_hWnd, kTabs, TCM_GETCURSEL, 0, 0);
        // With no tab selected the index is -1 and nothing is posted. Tab 2 posts kPageGeneral +
        // 2, so the page command ids must be consecutive and in tab order.
        if (tab >= 0 && tab <= 2)
            PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kPageGeneral + static_cast<int>(tab), 0),
                         0);
        handled = TRUE;
    } else if (header->idFrom == static_cast<UINT_PTR>(kCustomLink) &&
               (header->code == NM_CLICK || header->code == NM_RETURN)) {
        PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kCustomLink, 0), 0);
        handled = TRUE;
    }
    return 0;
}
