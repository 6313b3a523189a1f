#include "platform/display/qt_control.h"

#include <algorithm>
#include <cwchar>

LRESULT QtControl::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: qtview::ReplayKey(hwnd, msg, lParam); return 0;
    // A key held with Alt (or Alt, or F10) is the menu bar's or the dialog's access key: the
    // widget would take its letter as typed text.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
        // A top-level control keeps its widget enabled, as every top-level window does
        // (EnableWindow).
        if (widget && !widget->isWindow()) widget->setEnabled(wParam != 0);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int QtControl::Id() const { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

void QtControl::Command(WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT QtControl::Notify(NMHDR& hdr, UINT code) {
    hdr.hwndFrom = hwnd;
    hdr.idFrom = static_cast<UINT_PTR>(Id());
    hdr.code = code;
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) : 0;
}

std::wstring QtControl::Text() const {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = static_cast<int>(
        DefWindowProcW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

void QtControl::CopyText(const std::wstring& text, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
}

namespace qtcontrol {

std::map<HWND, std::unique_ptr<QtControl>>& Controls() {
    // Never destroyed: Qt ends the process with exit() when the display connection breaks, and
    // controls destroyed among the other statics would reach tables (image lists, fonts) that are
    // gone by then.
    static auto* controls = new std::map<HWND, std::unique_ptr<QtControl>>;
    return *controls;
}

QtControl* Find(HWND hwnd) {
    auto it = Controls().find(hwnd);
    return it == Controls().end() ? nullptr : it->second.get();
}

}  // namespace qtcontrol
