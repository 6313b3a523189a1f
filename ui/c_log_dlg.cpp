/*
 * Shows the log store's text in an edit control and keeps it current while the window exists. Show
 * creates the window on demand, and OnInitDialog fills the text, registers the callback for added
 * lines and then places the window. From then on OnLinesAdded replaces the whole text at each
 * addition and puts the selection and scroll position back. WM_DESTROY undoes the registrations
 * and saves the placement.
 */
#include "ui/c_log_dlg.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_monitor.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_program_window.h"
#include "app_ui/copy_text_to_clipboard.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "ui/encoding_log_lines.h"
#include "ui/shared/window_text.h"

#include <string>

namespace {

constexpr const wchar_t* kPlacementName = L"Log";

}  // namespace

void CLogDlg::Show(HWND parent) {
    // A handle whose window is gone is cleared first, so that Create starts without a stale one.
    if (!m_hWnd || !IsWindow(m_hWnd)) {
        m_hWnd = nullptr;
        if (!Create(parent)) return;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    // Activating raises it too: a log already shown may lie under the main window.
    SetActiveWindow(m_hWnd);
}

BOOL CLogDlg::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                   LRESULT& lResult, DWORD) {
    // The key handling sees each message first; its return value is ignored, so the switch below
    // still runs.
    keys_.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog();
        lResult = TRUE;
        return TRUE;
    case WM_DESTROY:
        // The callback captures this and writes to the edit control, so it is taken away while the
        // window is being destroyed; the lines live on without it.
        lines_.SetAddedCallback(nullptr);
        ComponentAccessor<IZoProgramSettings>(registry_).Get()->SaveWindowPlacement(kPlacementName,
                                                                                    m_hWnd);
        ComponentAccessor<IZoProgramWindow>(registry_).Get()->RemoveWindow(m_hWnd);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // IDOK to IDNO is the range 1 to 7, which includes IDCANCEL (2). The window is only
        // hidden, so the callback stays set and the text keeps up with new lines meanwhile.
        if (id >= IDOK && id <= IDNO) {
            ShowWindow(m_hWnd, SW_HIDE);
        } else if (id == kClear) {
            // The store and the control are cleared together; with only the control emptied, the
            // next added line would bring the old text back.
            lines_.Store().Clear();
            SetDlgItemTextW(m_hWnd, kText, L"");
        } else if (id == kCopy) {
            CopyTextToClipboard(WindowText(GetDlgItem(m_hWnd, kText)));
        } else {
            return FALSE;
        }
        lResult = 0;
        return TRUE;
    }
    default: return resize_.ProcessMessage(uMsg, wParam, lParam, lResult) ? TRUE : FALSE;
    }
}

void CLogDlg::OnInitDialog() {
    resize_.Init(m_hWnd,
                 {{kText, DialogResize::SizeX | DialogResize::SizeY},
                  {kClear, DialogResize::MoveY},
                  {kCopy, DialogResize::MoveY}},
                 DialogResize::Options{/*gripper=*/true, /*minTrackSize=*/true});
    // Keeps the dialog's own painting out of the area of its controls, which reduces flicker while
    // resizing.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
    ShowAllLines();
    lines_.SetAddedCallback(
        [this](const LogLineStore::Removal& removal) { OnLinesAdded(removal); });

    // Centred on the screen (the parent is the hidden main window) unless a place was stored.
    RECT screen{}, own{};
    ComponentAccessor<IZoMultiMonitor>(registry_).Get()->GetMonitorRect(L"", screen);
    GetWindowRect(m_hWnd, &own);
    // On a screen from 0 to 1920 a window 400 wide gets its left edge at (1920 - 400) / 2 = 760.
    // SWP_NOSIZE makes the two zero sizes ignored.
    SetWindowPos(m_hWnd, nullptr,
                 screen.left + (screen.right - screen.left - (own.right - own.left)) / 2,
                 screen.top + (screen.bottom - screen.top - (own.bottom - own.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // Must follow the centring, which would otherwise overwrite the restored place. The monitor
    // check comes after both, as it works on the final position.
    ComponentAccessor<IZoProgramSettings>(registry_).Get()->RestoreWindowPlacement(
        kPlacementName, m_hWnd, nullptr, false);
    ComponentAccessor<IZoMultiMonitor>(registry_).Get()->EnsureWindowOnMonitor(m_hWnd);
    ComponentAccessor<IZoProgramWindow>(registry_).Get()->AddWindow(m_hWnd);
}

void CLogDlg::ShowAllLines() {
    HWND edit = GetDlgItem(m_hWnd, kText);
    // A limit of 0 asks the edit control for its largest limit, not for an empty text.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    const std::wstring text = lines_.Store().Text();
    SetWindowTextW(edit, text.c_str());
    // The scroll is relative and the new text starts at its top, so the store's line count is far
    // enough to reach the end. An empty selection at the text's length then puts the caret there.
    SendMessageW(edit, EM_LINESCROLL, 0, static_cast<LPARAM>(lines_.Store().Count()));
    SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void CLogDlg::OnLinesAdded(const LogLineStore::Removal& removal) {
    HWND edit = GetDlgItem(m_hWnd, kText);
    if (!edit) return;
    // Selection, first visible line and length are read while the control still holds the old
    // text, because SetWindowTextW resets them.
    LogLineStore::View before;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    before.selectionStart = start;
    before.selectionEnd = end;
    before.firstVisibleLine = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const auto oldLength = static_cast<std::size_t>(GetWindowTextLengthW(edit));
    const LogLineStore::Placement place = LogLineStore::PlaceAfterAdd(before, oldLength, removal);

    const std::wstring text = lines_.Store().Text();
    SetWindowTextW(edit, text.c_str());
    if (place.followEnd) {
        SendMessageW(edit, EM_LINESCROLL, 0, static_cast<LPARAM>(lines_.Store().Count()));
        SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    } else {
        SendMessageW(edit, EM_LINESCROLL, 0, place.firstVisibleLine);
        SendMessageW(edit, EM_SETSEL, place.selectionStart,
                     static_cast<LPARAM>(place.selectionEnd));
    }
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}
