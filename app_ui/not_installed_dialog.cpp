/*
 * Splits the dialog between a window class and a logic object. CNotInstalledDlg prepares the
 * controls and follows the link, while NotInstalledLogic fills in the texts and answers the
 * buttons. On WM_INITDIALOG the window's handler runs first and then leaves the message unhandled,
 * so that it reaches the logic with the controls ready. ShowNotInstalledDialog ties the two
 * together for one run.
 */
#include "app_ui/not_installed_dialog.h"

#include "app/component_accessor.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_ui_mgr.h"
#include "app/open_with_desktop.h"
#include "app/window_operations.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_gdi.h"

namespace {

constexpr int kProductNameId = 11162;
constexpr int kLearnMoreId = 11161;
constexpr int kDownloadUrl = 3;
constexpr int kLearnMoreUrl = 2;
constexpr double kNameScale = 1.1;

}  // namespace

NotInstalledLogic::NotInstalledLogic(IZoQueryInterface* registry, std::string code)
    : registry_(registry), code_(std::move(code)) {}

bool NotInstalledLogic::OnWindowChanged(HWND) { return true; }

BOOL NotInstalledLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM,
                                             LRESULT& lResult, DWORD) {
    auto products = ComponentAccessor<IZoOurProducts>(registry_).Get();
    if (uMsg == WM_INITDIALOG) {
        SetWindowTextW(
            hWnd, ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetFullProductName().c_str());
        std::wstring name;
        products->GetProductName(code_, name, nullptr);
        SetDlgItemTextW(hWnd, kProductNameId, name.c_str());
        std::wstring learnMore;
        products->GetProductUrl(learnMore, kLearnMoreUrl, code_);
        // The text is a local string; that is enough because the send returns after the control
        // has dealt with it.
        SendDlgItemMessageW(hWnd, kLearnMoreId, WM_APP_NOTIFY, CLinkCtrl::kSetTarget,
                            reinterpret_cast<LPARAM>(learnMore.c_str()));
        lResult = TRUE;
        return FALSE;
    }
    if (uMsg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        std::wstring download;
        products->GetProductUrl(download, kDownloadUrl, code_);
        OpenWithDesktop(download);
        // The result is reported through the modal callback, which may be null; the download page
        // is opened either way.
        if (m_modalCb) m_modalCb->EndDialog(IDOK);
        return TRUE;
    }
    if (uMsg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        if (m_modalCb) m_modalCb->EndDialog(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

LRESULT CNotInstalledDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Must come before the logic runs: it sends the link its target with WM_APP_NOTIFY, which a
    // control without this subclass would not understand.
    link_.SubclassWindow(GetDlgItem(m_hWnd, kLearnMoreId));
    nameFont_.ScaleControlFont(kNameScale, GetDlgItem(m_hWnd, kProductNameId), FW_BOLD);
    CenterWindow(m_hWnd);
    // The binding then hands the message to the logic.
    handled = FALSE;
    return TRUE;
}

LRESULT CNotInstalledDlg::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The id and code are checked before the cast below, because just the link's own click and
    // Enter notifications carry an NMLINK.
    if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(kLearnMoreId) ||
        (hdr->code != NM_CLICK && hdr->code != NM_RETURN)) {
        handled = FALSE;
        return 0;
    }
    auto* link = reinterpret_cast<NMLINK*>(lParam);
    // A link with no target yet is ignored instead of opening an empty address.
    if (link->url && *link->url) OpenWithDesktop(link->url);
    return 0;
}

INT_PTR ShowNotInstalledDialog(const std::string& code, HWND parent) {
    IZoQueryInterface* registry = GetProgramMgr();
    // The logic lives on this stack frame, so the dialog has to be finished before the function
    // returns.
    NotInstalledLogic logic(registry, code);
    return RunLogicDialog<CNotInstalledDlg>(&logic, parent,
                                            ComponentAccessor<IZoUiMgr>(registry).GetRaw(), 11151);
}
