/*
 * Builds a dialog from a list of items and runs it modally or modelessly for the tests. The dialog
 * procedure finds its TestDialog through DWLP_USER, records commands and notifications, then lets
 * the test's react hook handle the message before its own defaults.
 */
#include "tests/platform/display/test_dialog.h"

namespace {

INT_PTR TestDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that come before this one find no object and are left to the default handling.
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    auto* self = reinterpret_cast<TestDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    if (msg == WM_COMMAND) self->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    if (msg == WM_NOTIFY) self->notifications.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    if (self->react && self->react(hwnd, msg, wParam, lParam)) return TRUE;
    if (msg == WM_COMMAND && self->endOnOkCancel &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

TestDialog::TestDialog(std::vector<DialogItemTemplate> list, short cx, short cy, DWORD style)
    : items(std::move(list)) {
    // The template points into the items vector, so the list must not be resized afterwards, and
    // the object has to outlive its window.
    templ.style = style;
    templ.cx = cx;
    templ.cy = cy;
    templ.caption = L"Test";
    templ.items = items.data();
    templ.itemCount = static_cast<int>(items.size());
}

INT_PTR TestDialog::RunModal(HWND parent) {
    return DialogBoxIndirectParamW(nullptr, &templ, parent, TestDialogProc,
                                   reinterpret_cast<LPARAM>(this));
}

HWND TestDialog::CreateModeless(HWND parent) {
    return CreateDialogIndirectParamW(nullptr, &templ, parent, TestDialogProc,
                                      reinterpret_cast<LPARAM>(this));
}

DialogItemTemplate Item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, short x,
                        short y, short cx, short cy) {
    DialogItemTemplate item;
    item.className = cls;
    item.text = text;
    item.id = id;
    item.style = style | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

void PostKey(HWND hwnd, int vk) { PostMessageW(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }

void PumpUntil(const std::function<bool()>& done) {
    MSG msg;
    // Gives up after 200 waits in a row of at most 5 ms, about a second without messages; each
    // message restarts the count. Callers check the outcome themselves.
    for (int idle = 0; !done() && idle < 200;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idle = 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            ++idle;
            MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0);
        }
    }
}
