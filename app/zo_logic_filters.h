#pragma once
// Message-loop filters that logics and dialogs combine with: dialog keyboard navigation on their
// window, and an accelerator table translated on the logic's window. Each does nothing while its
// window does not exist (a logic while detached). Main thread.

#include "app/zo_base_logic.h"
#include "platform/current_app_module.h"
#include "platform/message_loop.h"
#include "platform/win_dialog.h"
#include "platform/win_menu.h"

#include <type_traits>

// Over a dialog class with m_hWnd, or as a member that holds a pointer to a window handle.
template <class T = void>
class CDlgBehavior : public CMessageFilter {
public:
    CDlgBehavior() = default;
    explicit CDlgBehavior(HWND* window) : window_(window) {}

    BOOL PreTranslateMessage(MSG* msg) override {
        HWND window = nullptr;
        if (window_) window = *window_;
        else if constexpr (!std::is_void_v<T>) window = static_cast<T*>(this)->m_hWnd;
        return window && IsWindow(window) ? IsDialogMessageW(window, msg) : FALSE;
    }

private:
    HWND* window_ = nullptr;
};

template <class TLogic>
class ZoLogicDlgBehavior : public CMessageFilter {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        HWND window = static_cast<TLogic*>(this)->m_window;
        return window && IsWindow(window) ? IsDialogMessageW(window, msg) : FALSE;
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
