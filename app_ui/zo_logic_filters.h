#pragma once
// Message-loop filters that logics and dialogs combine with: the dialog keys on their window, and
// an accelerator table translated on the logic's window. Each does nothing while its window does
// not exist (a logic while detached). Main thread.

#include "app_ui/zo_base_logic.h"
#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_menu.h"
#include "platform/message_loop.h"

#include <type_traits>

namespace zologic {

// The keys the dialog manager acts on (IsDialogMessageW): Tab moves the focus, the arrows move it
// inside a group, Esc sends IDCANCEL and Enter the default button's command. Only these go to it,
// so that filters registered before the dialog's own (a logic's accelerators) still see every
// other key.
inline BOOL TranslateDialogKey(HWND window, MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || !window || !IsWindow(window)) return FALSE;
    switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return IsDialogMessageW(window, msg);
    default: return FALSE;
    }
}

}  // namespace zologic

// A modeless dialog's keyboard: while its window exists, the dialog is a message filter of the
// thread's message loop, added on WM_INITDIALOG and removed on WM_DESTROY (chain the dialog's
// messages to ProcessWindowMessage, which never handles them). Over a dialog class with m_hWnd,
// or as a member that holds a pointer to the dialog's window handle. The own modeless dialogs
// that host a logic (ZoModelessWindow) have it already.
template <class T = void>
class CDlgBehavior : public CMessageFilter {
public:
    CDlgBehavior() = default;
    explicit CDlgBehavior(HWND* window) : window_(window) {}
    ~CDlgBehavior() { Unregister(); }
    CDlgBehavior(const CDlgBehavior&) = delete;
    CDlgBehavior& operator=(const CDlgBehavior&) = delete;

    BOOL PreTranslateMessage(MSG* msg) override {
        return zologic::TranslateDialogKey(Window(), msg);
    }

    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM, LPARAM, LRESULT&, DWORD dwMsgMapID = 0) {
        if (dwMsgMapID != 0) return FALSE;
        if (uMsg == WM_INITDIALOG) Register();
        if (uMsg == WM_DESTROY) Unregister();
        return FALSE;
    }

private:
    HWND Window() {
        if (window_) return *window_;
        if constexpr (!std::is_void_v<T>) return static_cast<T*>(this)->m_hWnd;
        return nullptr;
    }
    void Register() {
        if (loop_) return;
        if (CAppModule* module = GetAppModule()) loop_ = module->GetMessageLoop();
        if (loop_) loop_->AddMessageFilter(this);
    }
    void Unregister() {
        if (!loop_) return;
        // The loop may have ended first: then it is no longer the thread's loop and has no filters.
        CAppModule* module = GetAppModule();
        if (module && module->GetMessageLoop() == loop_) loop_->RemoveMessageFilter(this);
        loop_ = nullptr;
    }

    HWND* window_ = nullptr;
    CMessageLoop* loop_ = nullptr;
};

// The same keys on a logic's window, nothing while the logic is detached; the logic registers it.
template <class TLogic>
class ZoLogicDlgBehavior : public CMessageFilter {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        return zologic::TranslateDialogKey(static_cast<TLogic*>(this)->m_window, msg);
    }
};

template <class TLogic>
class ZoLogicAccel : public CMessageFilter {
public:
    ~ZoLogicAccel() {
        if (accel_) DestroyAcceleratorTable(accel_);
    }
    // From the application module's resource module; false when it has no such table.
    bool LoadAccelerators(int id) {
        if (accel_) DestroyAcceleratorTable(accel_);
        accel_ = LoadAcceleratorsW(GetResourceInstance(), MAKEINTRESOURCEW(id));
        return accel_ != nullptr;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        HWND window = static_cast<TLogic*>(this)->m_window;
        if (!accel_ || !window || !IsWindow(window)) return FALSE;
        return TranslateAcceleratorW(window, accel_, msg) ? TRUE : FALSE;
    }

private:
    HACCEL accel_ = nullptr;
};
