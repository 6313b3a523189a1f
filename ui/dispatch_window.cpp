#include "ui/dispatch_window.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_check_for_update.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_playback.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_update.h"
#include "app/i_zo_win7_specific.h"
#include "app/open_with_desktop.h"
#include "app/program_registry_storage.h"
#include "platform/current_app_module.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/monitors.h"
#include "platform/win_process.h"
#include "platform/win_window.h"
#include "player/dshow_player_wrapper_file.h"
#include "playlist/finish_action.h"
#include "playlist/open_folder_and_select_files.h"
#include "playlist/playlist_item.h"
#include "ui/add_media_commands.h"
#include "ui/c_log_dlg.h"
#include "ui/c_options_dlg.h"
#include "ui/command_line_start.h"
#include "ui/command_state_bindings.h"
#include "ui/dialog_factories.h"
#include "ui/dispatch_command_router.h"
#include "ui/dispatch_ui_update_map.h"
#include "ui/encoding_log_lines.h"
#include "ui/main/main_logic.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/skin_manager.h"
#include "ui/shared/use_aero_ui.h"
#include "ui/show_about_logic.h"

namespace {

const wchar_t kPlacementName[] = L"MainWindow";
// The Playback pop-up of the menu, after Tools.
constexpr int kPlaybackMenuPosition = 1;

// The playing file's streams and chapters go into the three sub-menus of the Playback pop-up,
// which the file player finds by these names.
void RegisterPlaybackMenus(HMENU menu) {
    HMENU playback = GetSubMenu(menu, kPlaybackMenuPosition);
    if (!playback || !GetSubMenu(playback, 2)) return;
    auto update = GetComponent<IZoUiUpdate>();
    update->SetMenuPosition("playback", kPlaybackMenuPosition);
    update->SetMenuPosition("audio", 0);
    update->SetMenuPosition("subs", 1);
    update->SetMenuPosition("navigate", 2);
}
// Class styles of the window record.
constexpr UINT kRedrawOnWidth = 0x0002;
constexpr UINT kRedrawOnHeight = 0x0001;
constexpr UINT kDoubleClicks = 0x0008;

}  // namespace

CDispatchWindow::CDispatchWindow()
    : playlist_(GetProgramMgr(), OpenFolderAndSelectFiles), tools_(GetProgramMgr()),
      language_(GetProgramMgr()) {
    // The application icons come from the program itself, whatever the language.
    bigIcon_ = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                             kLargeIconSize, kLargeIconSize, LR_DEFAULTCOLOR));
    smallIcon_ = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               kSmallIconSize, kSmallIconSize, LR_DEFAULTCOLOR));
    languageReloaded_ = GetComponent<IZoMultiLanguage>()->ConnectLanguageReloaded(
        [this] { ReloadUi(); });
}

CDispatchWindow::~CDispatchWindow() {
    languageReloaded_.disconnect();
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    finishAction_.reset();
    bindings_.reset();
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

const UiUpdateRange* CDispatchWindow::GetUiUpdateMap() { return GetDispatchUiUpdateMap(); }

bool CDispatchWindow::Create() {
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.style = kRedrawOnWidth | kRedrawOnHeight | kDoubleClicks;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return false;
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kClassName, L"", WS_POPUP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, nullptr, this);
    return hwnd_ != nullptr;
}

LRESULT CDispatchWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<CDispatchWindow*>(
            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<CDispatchWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return result;
    if (msg == WM_NCDESTROY && self) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

BOOL CDispatchWindow::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                           LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID == 0) return OnOwnMessage(uMsg, wParam, lParam, lResult);
    if (dwMsgMapID == 1) return OnDialogMessage(uMsg, wParam, lParam, lResult);
    return FALSE;
}

BOOL CDispatchWindow::OnOwnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_CREATE:
        GetComponent<IZoBaseProgramStuff>()->SetMainWindow(hwnd_);
        menu_ = LoadMenuW(GetResourceInstance(), MAKEINTRESOURCEW(kMenuId));
        if (menu_) SetMenu(hwnd_, menu_);
        RegisterPlaybackMenus(menu_);
        SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
        SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
        PostMessageW(hwnd_, WM_APP_DEFERRED_START, 0, 0);
        tools_.BuildProductsMenu(menu_);
        language_.RegisterLanguageCommands(menu_);
        result = 0;
        return TRUE;
    case WM_APP_DEFERRED_START:
        OnStart();
        if (dialog_) GetComponent<IZoCheckForUpdate>()->CheckAtStartup(dialog_);
        return TRUE;
    case WM_COMMAND: return RouteDispatchCommand(*this, wParam, CommandSource::DispatchWindow);
    case WM_CLOSE: RequestClose(); return TRUE;
    case WM_APP_CLOSE_QUERY:
        // Sent with lParam 0 by a conversion run when it ends: a close that waited for it is due.
        if (lParam != 0 || !exitPending_) {
            result = 0;
            return TRUE;
        }
        exitPending_ = false;
        PostMessageW(hwnd_, WM_COMMAND, ID_APP_EXIT, 0);
        result = 1;
        return TRUE;
    case WM_DESTROY:
        if (log_ && log_->m_hWnd) log_->DestroyWindow();
        ReleaseHostedDialog();
        mainLogic_.reset();
        GetComponent<IZoBaseProgramStuff>()->SetMainWindow(nullptr);
        return TRUE;
    case WM_NCDESTROY:
        if (menu_) {
            SetMenu(hwnd_, nullptr);
            DestroyMenu(menu_);
            menu_ = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
    (void)wParam;
}

BOOL CDispatchWindow::OnDialogMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        if (RouteDispatchCommand(*this, wParam, CommandSource::HostedDialog)) {
            result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_MOVE:
        SetWindowPos(hwnd_, nullptr, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        return FALSE;
    case WM_DESTROY:
        if (!placementName_.empty())
            GetComponent<IZoProgramSettings>()->SaveWindowPlacement(placementName_, dialog_);
        // The dialog's icons are the copies HostDialog gave it, whoever destroys the dialog.
        for (WPARAM which : {ICON_BIG, ICON_SMALL})
            if (auto icon = reinterpret_cast<HICON>(SendMessageW(dialog_, WM_SETICON, which, 0)))
                DestroyIcon(icon);
        return FALSE;
    case WM_CLOSE:
        RequestClose();
        result = 0;
        return TRUE;
    default: return FALSE;
    }
}

void CDispatchWindow::OnStart() {
    IZoQueryInterface* registry = GetProgramMgr();
    HWND self = hwnd_;
    logLines_ = std::make_unique<EncodingLogLines>(registry);
    // Settings that will not outlast the run: say so where the user looks for what went wrong,
    // not only on a terminal nobody sees.
    const std::wstring settingsNotice = SettingsStorageNotice();
    if (!settingsNotice.empty()) logLines_->AppendLogLine(settingsNotice, false);
    finishAction_ = FinishAction::Create([self] { PostMessageW(self, WM_COMMAND, ID_SHOW_LOG, 0); },
                                         registry);
    // The registration sequence has already kept the stored list and preset out of a run with
    // files on its command line.
    const CommandLineRequest request = ParseCommandLine(CommandLineToArgs(GetCommandLineW()));
    bindings_ = std::make_unique<CommandStateBindings>(registry);
    RebuildUi();
    ApplyCommandLineStart(registry, request);
    RegisterFilePlayer();
    if (registry) {
        registry->GetComponent("ZoProviderManager", kGlobalUseKey);
        // Keep-awake and on top while playing need it from the start, not from its first window.
        registry->GetComponent("ZoProgramWindow", kGlobalUseKey);
    }
}

void CDispatchWindow::RebuildUi() {
    UseAeroUi = kGlassLookAvailable && IsWindows7OrLater() &&
                GetComponent<IZoProgramSettings>()->ReadInt(kUseAeroSetting, 1) != 0;
    ReleaseHostedDialog();
    mainLogic_ = std::make_shared<MainLogic>(GetProgramMgr(), dialogs_);
    HWND dialog = dialogs_.CreateMainDialog(mainLogic_.get(), hwnd_,
                                            GetSkinManager(GetProgramMgr()));
    if (!dialog || !hosted_.SubclassWindow(dialog)) {
        if (dialog) DestroyWindow(dialog);
        RequestClose();
        return;
    }
    dialog_ = dialog;
    HostDialog();
    if (log_ && log_->m_hWnd) {
        const bool visible = IsWindowVisible(log_->m_hWnd);
        log_->DestroyWindow();
        log_->m_hWnd = nullptr;
        // Made anew and shown as it was, leaving the activation with the window the user works
        // in: making the dialog puts the focus on its first control, so it goes back.
        HWND focus = GetFocus();
        if (log_->Create(hwnd_)) {
            if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
            if (visible) ShowWindow(log_->m_hWnd, SW_SHOWNOACTIVATE);
        }
    }
}

void CDispatchWindow::ReloadUi() {
    if (!hwnd_) return;
    HMENU old = menu_;
    menu_ = LoadMenuW(GetResourceInstance(), MAKEINTRESOURCEW(kMenuId));
    SetMenu(hwnd_, menu_);
    RegisterPlaybackMenus(menu_);
    tools_.BuildProductsMenu(menu_);
    // The languages may have changed with the library: each gets its command state.
    language_.RegisterLanguageCommands(menu_);
    RebuildUi();
    // Only now: the old dialog's menu bar showed the old menu until the dialog went.
    if (old) DestroyMenu(old);
}

void CDispatchWindow::HostDialog() {
    // The dialog gets copies: they go with it (ReleaseHostedDialog).
    SendMessageW(dialog_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(bigIcon_ ? CopyIcon(bigIcon_) : nullptr));
    SendMessageW(dialog_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(smallIcon_ ? CopyIcon(smallIcon_) : nullptr));
    SetWindowTextW(dialog_, GetComponent<IZoProgramInfo>()->GetFullProductName().c_str());
    // The main window of the program on the desktop, with the taskbar entry.
    SetWindowLongPtrW(dialog_, GWL_EXSTYLE,
                      GetWindowLongPtrW(dialog_, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    // Centred unless a stored placement says otherwise.
    RECT r{};
    GetWindowRect(dialog_, &r);
    SetWindowPos(dialog_, nullptr, (GetScreenMetric(SM_CXSCREEN) - (r.right - r.left)) / 2,
                 (GetScreenMetric(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    int show = SW_SHOW;
    GetComponent<IZoProgramSettings>()->RestoreWindowPlacement(kPlacementName, dialog_, &show,
                                                               false);
    placementName_ = kPlacementName;
    ShowWindow(dialog_, show);
    GetComponent<IZoBaseProgramStuff>()->SetMainDialog(dialog_);
}

void CDispatchWindow::ReleaseHostedDialog() {
    if (!dialog_) return;
    HWND dialog = dialog_;
    // The subclass still sees WM_DESTROY, stores the placement and frees the icons.
    DestroyWindow(dialog);
    dialog_ = nullptr;
    placementName_.clear();
    GetComponent<IZoBaseProgramStuff>()->SetMainDialog(nullptr);
}

void CDispatchWindow::RequestClose() {
    if (dialog_) {
        if (exitPending_) return;
        // The flag travels as a full-width pointer; the answerer may set it to close later.
        const LRESULT veto = SendMessageW(dialog_, WM_APP_CLOSE_QUERY,
                                          reinterpret_cast<WPARAM>(&exitPending_),
                                          reinterpret_cast<LPARAM>(dialog_));
        if (veto) {
            if (!exitPending_) GetComponent<IZoBaseProgramStuff>()->SetRestartRequested(false);
            return;
        }
    }
    GetComponent<IZoPlayback>()->Stop();
    if (hwnd_) DestroyWindow(hwnd_);
    PostQuitMessage(0);
}

void CDispatchWindow::ShowAbout() { ShowAboutBox(L"copyrights/index.html", dialog_); }
void CDispatchWindow::ShowLog() {
    if (!logLines_) return;
    if (!log_) log_ = std::make_unique<CLogDlg>(GetProgramMgr(), *logLines_);
    log_->Show(hwnd_);
}
void CDispatchWindow::ShowOptions() { RunOptionsDialog(GetProgramMgr(), dialog_); }

void CDispatchWindow::RunProductCommand(UINT id) { tools_.OnProductCommand(id, dialog_); }

void CDispatchWindow::SelectLanguageCommand(UINT id) {
    language_.OnLanguageCommand(id, hwnd_, dialog_);
}

void CDispatchWindow::OpenOnlineHelp() {
    std::wstring url;
    GetComponent<IZoOurProducts>()->GetProductUrl(url, 0, "");
    if (!url.empty()) OpenWithDesktop(url);
}

void CDispatchWindow::CheckForUpdates() { GetComponent<IZoCheckForUpdate>()->CheckNow(); }

void CDispatchWindow::AddFiles() { AddMediaCommands(GetProgramMgr()).OnAddFiles(dialog_); }

void CDispatchWindow::AddDirectory() { AddMediaCommands(GetProgramMgr()).OnAddDirectory(dialog_); }

std::shared_ptr<CDispatchWindow> CreateDispatchWindow() {
    auto window = std::make_shared<CDispatchWindow>();
    if (!window->Create()) return {};
    return window;
}
