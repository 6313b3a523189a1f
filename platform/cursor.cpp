#include "platform/win_cursor.h"

#include "platform/win_error.h"
#include "platform/window_core_state.h"

#include <initializer_list>

namespace {

thread_local HCURSOR t_cursor = nullptr;
// Counts SetCursor calls, so ChooseCursor sees whether a handler set one, even the same again.
thread_local unsigned t_setCount = 0;

bool IsSystemId(std::uintptr_t id) {
    for (const wchar_t* known : {IDC_ARROW, IDC_SIZEWE, IDC_SIZENS, IDC_HAND})
        if (reinterpret_cast<std::uintptr_t>(known) == id) return true;
    return false;
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name) {
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (instance || !IsSystemId(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is the id itself: stable, never released, and readable by the display.
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = t_cursor;
    t_cursor = cursor;
    ++t_setCount;
    return previous;
}

HCURSOR GetCursor() { return t_cursor; }

int SystemCursorId(HCURSOR cursor) {
    const auto id = reinterpret_cast<std::uintptr_t>(cursor);
    return IsSystemId(id) ? static_cast<int>(id) : 0;
}

CursorChoice ChooseCursor(HWND hwnd, UINT mouseMessage) {
    CursorChoice choice;
    if (!IsWindow(hwnd)) return choice;
    const unsigned before = t_setCount;
    choice.handled = SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                                  MAKELONG(static_cast<WORD>(HTCLIENT),
                                           static_cast<WORD>(mouseMessage))) != 0;
    choice.set = t_setCount != before;
    choice.cursor = t_cursor;
    return choice;
}

LRESULT wincore::DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto record = Lookup(hwnd);
    if (!record) return FALSE;
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    {
        std::lock_guard lock(State().lock);
        if (record->style & WS_CHILD) parent = record->parent;
        classCursor = record->cls->wc.hCursor;
    }
    // The parent decides first, so a container can set the cursor over its children.
    if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // A parent asked for a child leaves the child its own class cursor.
    if (reinterpret_cast<HWND>(wParam) != hwnd) return FALSE;
    if (LOWORD(static_cast<DWORD>(lParam)) != HTCLIENT || !classCursor) return FALSE;
    SetCursor(classCursor);
    return TRUE;
}
