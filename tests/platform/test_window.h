#pragma once
// A window class for tests whose windows log every message into a shared journal and may react
// through a per-window function.

#include "platform/win_user.h"

#include <functional>
#include <string>
#include <vector>

struct Journal {
    // "name:message" entries, in the order the procedures saw them.
    std::vector<std::string> entries;
};

struct TestWindow {
    explicit TestWindow(std::string n = {}, Journal* j = nullptr)
        : name(std::move(n)), journal(j) {}
    std::string name;
    Journal* journal = nullptr;
    // Answers true when it handled the message (result set); otherwise DefWindowProcW runs.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> react;
    LRESULT nccreateResult = TRUE;
    LRESULT createResult = 0;
};

// The class "ZoTestWindow"; its windows take their TestWindow from the creation parameter.
const wchar_t* TestWindowClass();
HWND CreateTestWindow(TestWindow* window, HWND parent = nullptr, DWORD style = 0);
std::string MessageName(UINT msg);
