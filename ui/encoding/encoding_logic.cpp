/*
 * Runs the encoding queue from a modal dialog and shows how far it has got. The queue's signals
 * store figures in progress_ or start and stop the timer; each tick copies a snapshot to the
 * controls and the taskbar. The first show leads to StartEncoding, which waits for the run and
 * then ends the dialog with its result. Cancel and the close query act on the run, not on the
 * dialog, so that wait is what closes it.
 */
#include "ui/encoding/encoding_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_ui_mgr.h"
#include "app/i_zo_win7_specific.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/win_user.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "ui/encoding/c_encoding_dlg.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/skin_manager.h"

namespace {

constexpr UINT kTimePeriodMs = 100;
constexpr UINT kTimeTextId = 401;

}  // namespace

EncodingLogic::EncodingLogic(IZoQueryInterface* registry,
                             const std::vector<unsigned long>& trackIds)
    : registry_(registry), run_(registry, trackIds) {
    // The handlers capture this. The scoped connections are the last member and are destroyed
    // first, so the signals are cut before progress_ and run_ go.
    auto queue = ComponentAccessor<IZoEncodingMgr>(registry_).Get();
    // Progress and time may come from another thread, so these handlers only store figures and
    // touch no window.
    connections_.emplace_back(queue->ConnectProgress(
        [this](const float& done, const float& total) { progress_.OnProgress(done, total); }));
    connections_.emplace_back(
        queue->ConnectTime([this](const float& elapsed, const float& remaining) {
            progress_.OnTime(elapsed, remaining);
        }));
    connections_.emplace_back(queue->ConnectStarted([this] { OnStarted(); }));
    connections_.emplace_back(queue->ConnectFinished([this](const bool&) { OnFinished(); }));
    connections_.emplace_back(queue->ConnectTrackFinished(
        [this](const ZoTrackFinishedParam*) { progress_.OnTrackFinished(); }));
}

EncodingLogic::~EncodingLogic() = default;

bool EncodingLogic::OnWindowChanged(HWND) {
    auto taskbar = ComponentAccessor<IZoWin7Specific>(registry_).Get();
    if (!m_window) {
        taskbar->SetMainWindow(nullptr);
        return true;
    }
    // The progress is shown on the owner's taskbar button, since an owned dialog normally has
    // none; when the window goes, the link is removed above.
    taskbar->SetMainWindow(GetWindow(m_window, GW_OWNER));
    // The bar uses the same scale as barPosition, so a tick can set the position unconverted.
    SendDlgItemMessageW(m_window, CEncodingDlg::kProgressBar, PBM_SETRANGE32, 0,
                        EncodingProgress::kBarRange);
    return true;
}

BOOL EncodingLogic::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult, DWORD) {
    if (ZoShowOnStart::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
    switch (uMsg) {
    case WM_TIMER:
        if (wParam != kTimerId) return FALSE;
        OnTimer();
        lResult = 0;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL: run_.Cancel(hWnd); break;
        case kStartCommand: StartEncoding(); break;
        case ID_SHOW_LOG: {
            HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_).Get()->GetMainWindow();
            // Posted, so this handler returns before the main window acts on the command.
            if (main) PostMessageW(main, WM_COMMAND, ID_SHOW_LOG, 0);
            break;
        }
        default: return FALSE;
        }
        lResult = 0;
        return TRUE;
    case WM_APP_CLOSE_QUERY:
        // The program is asked to close during the run: the run stops as a confirmed Cancel stops
        // it, and the close waits for its end (the end of the run reports to the main window).
        if (!run_.IsRunning()) return FALSE;
        run_.Stop();
        // A nonzero wParam is the address of the sender's bool, set here to report that a run was
        // in progress.
        if (wParam) *reinterpret_cast<bool*>(wParam) = true;
        lResult = 1;
        return TRUE;
    default: return FALSE;
    }
}

void EncodingLogic::StartEncoding() {
    // Messages are still dispatched while Start waits, so another start command can arrive during
    // the run; it is ignored.
    if (run_.IsRunning()) return;
    // Returns only when the run is over; the timer ticks are handled inside this call.
    const EncodingRun::Result result = run_.Start(m_window);
    // Without a track to run there is nothing to wait for: the dialog goes at once.
    if (m_modalCb) m_modalCb->EndDialog(static_cast<int>(result));
}

void EncodingLogic::OnStarted() {
    // Counts and figures are reset before the timer starts, so the first tick cannot show those of
    // an earlier run.
    progress_.BeginRun(run_.TrackCount());
    progress_.ResetFigures();
    if (!m_window) return;
    SendDlgItemMessageW(m_window, CEncodingDlg::kProgressBar, PBM_SETPOS, 0, 0);
    SetTimer(m_window, kTimerId, kTimePeriodMs, nullptr);
}

void EncodingLogic::OnFinished() {
    // The timer stops before the taskbar is cleared, so no later tick puts the progress back. The
    // taskbar is cleared even without a window.
    if (m_window) KillTimer(m_window, kTimerId);
    ComponentAccessor<IZoWin7Specific>(registry_).Get()->SetProgressState(TaskbarProgressNone);
}

void EncodingLogic::OnTimer() {
    if (!m_window) return;
    // One snapshot feeds bar, taskbar and texts, so they agree within a tick even if new figures
    // arrive meanwhile.
    const EncodingProgress::Display shown = progress_.Snapshot();
    auto taskbar = ComponentAccessor<IZoWin7Specific>(registry_).Get();
    SendDlgItemMessageW(m_window, CEncodingDlg::kProgressBar, PBM_SETPOS,
                        static_cast<WPARAM>(shown.barPosition), 0);
    if (shown.indeterminate) taskbar->SetProgressState(TaskbarProgressIndeterminate);
    else taskbar->SetProgressValue(shown.taskbarDone, shown.taskbarTotal);
    SetDlgItemTextW(m_window, CEncodingDlg::kCountText, shown.countText.c_str());
    std::wstring times;
    ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        times, kTimeTextId, L"Time elapsed / remained: %s / %s", shown.elapsedText,
        shown.remainingText);
    SetDlgItemTextW(m_window, CEncodingDlg::kTimeText, times.c_str());
}

INT_PTR RunEncodingDialog(IZoQueryInterface* registry, const std::vector<unsigned long>& trackIds,
                          HWND parent) {
    // The logic can live on the stack because the dialog is modal: the call below returns only
    // after it has closed.
    EncodingLogic logic(registry, trackIds);
    // The registered skin manager itself: without one no dialog is shown. The skin is asked for
    // dialog 0, the id its modal requests for this dialog have always carried.
    return RunLogicDialog<CEncodingDlg>(&logic, parent, GetSkinManager(registry), 0);
}
