#pragma once
// What the user does inside a modal dialog, for tests that open one through the program: each step
// is handed the dialog with its caption from inside the dialog's own message loop. Queue the step,
// then do what opens the dialog. Main thread.

#include "platform/display/win_dialog.h"
#include "platform/display/win_toolbar.h"
#include "platform/win_window.h"

#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace test {

class DialogSteps {
public:
    DialogSteps() {
        static const bool registered = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = &DialogSteps::Proc;
            wc.lpszClassName = kClass;
            return RegisterClassExW(&wc) != 0;
        }();
        if (registered)
            hwnd_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                    this);
    }
    ~DialogSteps() {
        if (hwnd_) DestroyWindow(hwnd_);
        for (const auto& step : steps_)
            ADD_FAILURE() << "no dialog \"" << QString::fromStdWString(step.first).toStdString()
                          << "\" was shown";
    }
    DialogSteps(const DialogSteps&) = delete;
    DialogSteps& operator=(const DialogSteps&) = delete;

    // The step runs once the dialog shows; it ends the dialog itself (WM_CLOSE, a button).
    void When(const std::wstring& caption, std::function<void(HWND dialog)> step) {
        steps_.emplace_back(caption, std::move(step));
        PostMessageW(hwnd_, WM_APP, 0, 0);
    }

    // A click on the button of a toolbar in the dialog that sends this command, as the toolbar
    // reports it to the dialog. False when no toolbar of the dialog has the command.
    static bool ClickToolButton(HWND dialog, int command) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (SendMessageW(child, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0) < 0)
                continue;
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (std::wstring(name) != TOOLBARCLASSNAME) continue;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                         reinterpret_cast<LPARAM>(child));
            return true;
        }
        return false;
    }

private:
    static constexpr const wchar_t* kClass = L"ReelsmithTestDialogSteps";

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* self = static_cast<DialogSteps*>(
                reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<DialogSteps*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == WM_APP && self && !self->steps_.empty()) {
            auto step = std::move(self->steps_.front());
            self->steps_.pop_front();
            HWND dialog = FindWindowW(nullptr, step.first.c_str());
            if (dialog && IsWindowVisible(dialog)) step.second(dialog);
            else
                ADD_FAILURE() << "no dialog \"" << QString::fromStdWString(step.first).toStdString()
                              << "\" is open";
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    HWND hwnd_ = nullptr;
    std::deque<std::pair<std::wstring, std::function<void(HWND)>>> steps_;
};

}  // namespace test
