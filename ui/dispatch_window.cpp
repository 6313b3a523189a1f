#include "ui/dispatch_window.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_update.h"
#include "platform/current_app_module.h"
#include "platform/win_dialog.h"
#include "platform/win_window.h"
#include "ui/dispatch_ui_update_map.h"

namespace {

constexpr UINT kDeferredStart = WM_APP + 1;


}  // namespace

CDispatchWindow::CDispatchWindow() = default;

CDispatchWindow::~CDispatchWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

const UiUpdateRange* CDispatchWindow::GetUiUpdateMap() { return GetDispatchUiUpdateMap(); }

bool CDispatchWindow::Create() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        registered = RegisterClassExW(&wc) != 0;
    }
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kClassName, L"", WS_POPUP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, this);
    return hwnd_ != nullptr;
}

LRESULT CDispatchWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<CDispatchWindow*>(cs->lpCreateParams)->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<CDispatchWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->Handle(msg, wParam, lParam);
}

LRESULT CDispatchWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        GetComponent<IZoBaseProgramStuff>()->SetMainWindow(hwnd_);
        PostMessageW(hwnd_, kDeferredStart, 0, 0);
        return 0;
    case kDeferredStart: DeferredStart(); return 0;
    case WM_CLOSE: {
        exitPending_ = false;
        LRESULT refuse = dialog_ ? SendMessageW(dialog_, kCloseQuery, reinterpret_cast<WPARAM>(&exitPending_), 0) : 0;
        if (refuse && !exitPending_) {
            GetComponent<IZoBaseProgramStuff>()->SetRestartRequested(false);
            return 0;
        }
        ReleaseDialog();
        DestroyWindow(hwnd_);
        PostQuitMessage(0);
        return 0;
    }
    case WM_DESTROY:
        ReleaseDialog();
        GetComponent<IZoBaseProgramStuff>()->SetMainWindow(nullptr);
        return 0;
    case WM_NCDESTROY: {
        HWND hwnd = hwnd_;
        hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

void CDispatchWindow::DeferredStart() {
    dialog_ = CreateDialogParamW(GetResourceInstance(), MAKEINTRESOURCEW(kMainDialogId), nullptr, MainDialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (!dialog_) return;
    int showCmd = SW_SHOWNORMAL;
    GetComponent<IZoProgramSettings>()->RestoreWindowPlacement(L"MainWindow", dialog_, &showCmd, false);
    GetComponent<IZoUiUpdate>()->HookWindow(dialog_);
    GetComponent<IZoUiUpdate>()->AddChildWindowContainer(dialog_);
    GetComponent<IZoBaseProgramStuff>()->SetMainDialog(dialog_);
    ShowWindow(dialog_, showCmd);
}

void CDispatchWindow::ReleaseDialog() {
    if (!dialog_) return;
    HWND dialog = dialog_;
    dialog_ = nullptr;
    GetComponent<IZoProgramSettings>()->SaveWindowPlacement(L"MainWindow", dialog);
    DestroyWindow(dialog);
    GetComponent<IZoBaseProgramStuff>()->SetMainDialog(nullptr);
}

INT_PTR CDispatchWindow::MainDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CDispatchWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        // The dialog's close box and its exit button close the program.
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 57665) {
            PostMessageW(self->hwnd_, WM_CLOSE, 0, 0);
            return TRUE;
        }
        return FALSE;
    case kCloseQuery: SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0); return TRUE;
    default: return FALSE;
    }
}

std::shared_ptr<CDispatchWindow> CreateDispatchWindow() {
    auto window = std::make_shared<CDispatchWindow>();
    if (!window->Create()) return {};
    return window;
}
