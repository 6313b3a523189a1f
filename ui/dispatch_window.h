#pragma once
// The hidden window of the main window's commands, made once by the run routine. It registers its
// command-state rows for its lifetime, hosts the main dialog from its first message on, and ends
// the message loop with 0 when it closes.

#include "app/zo_ui_update_map.h"
#include "platform/win_user.h"

#include <memory>

class CDispatchWindow : public ZoUiUpdateMap<CDispatchWindow> {
public:
    // The class name that later instances look for.
    static constexpr const wchar_t* kClassName = L"Reelsmith Dispatch";
    static constexpr UINT kCloseQuery = WM_APP + 0x159;
    static constexpr int kMainDialogId = 200;

    CDispatchWindow();
    ~CDispatchWindow();
    CDispatchWindow(const CDispatchWindow&) = delete;
    CDispatchWindow& operator=(const CDispatchWindow&) = delete;

    // False when the window could not be made.
    bool Create();
    HWND GetHwnd() const { return hwnd_; }
    HWND GetMainDialog() const { return dialog_; }

    static const UiUpdateRange* GetUiUpdateMap();

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR MainDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void DeferredStart();
    void ReleaseDialog();

    HWND hwnd_ = nullptr;
    HWND dialog_ = nullptr;
    bool exitPending_ = false;
};

// The dispatch window with its window made, or empty when it could not be made.
std::shared_ptr<CDispatchWindow> CreateDispatchWindow();
