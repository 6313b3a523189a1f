/*
 * Routes window messages to the TestWindow behind each handle. Its pointer arrives as the creation
 * parameter, is kept in the user data from WM_NCCREATE on and is looked up for each message, so a
 * TestWindow must outlive its window. A message is logged first, then offered to react, then
 * answered from the preset results or by DefWindowProcW.
 */
#include "tests/platform/test_window.h"

namespace {

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* window = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Covers messages that come before WM_NCCREATE and windows created without a TestWindow.
    if (!window) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (window->journal) window->journal->entries.push_back(window->name + ":" + MessageName(msg));
    LRESULT result = 0;
    if (window->react && window->react(hwnd, msg, wParam, lParam, result)) return result;
    // Checked after react, so a react that handles the message overrides the preset result.
    if (msg == WM_NCCREATE && !window->nccreateResult) return FALSE;
    if (msg == WM_CREATE) return window->createResult;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

std::string MessageName(UINT msg) {
    switch (msg) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_TIMER: return "TIMER";
    case WM_COMMAND: return "COMMAND";
    case WM_CLOSE: return "CLOSE";
    case WM_SETTEXT: return "SETTEXT";
    case WM_GETTEXT: return "GETTEXT";
    case WM_GETTEXTLENGTH: return "GETTEXTLENGTH";
    default: return std::to_string(msg);
    }
}

const wchar_t* TestWindowClass() {
    // The static initializer registers the class once, on first use.
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = L"ZoTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"ZoTestWindow";
}

HWND CreateTestWindow(TestWindow* window, HWND parent, DWORD style) {
    return CreateWindowExW(0, TestWindowClass(), L"", style, 0, 0, 0, 0, parent, nullptr, nullptr,
                           window);
}
