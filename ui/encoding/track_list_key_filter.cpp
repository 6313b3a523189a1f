/*
 * Tells text-editing windows from others by window class and style, so that their keys are kept
 * from the track list.
 */
#include "ui/encoding/track_list_key_filter.h"

#include "platform/display/win_ctrl.h"
#include "platform/win_user.h"

#include <cwchar>

namespace {

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t buffer[64] = {};
    int length = GetClassNameW(window, buffer, 64);
    return length > 0 && std::wcscmp(buffer, name) == 0;
}

bool IsEditableCombo(HWND window) {
    if (!HasClass(window, WC_COMBOBOX)) return false;
    auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    // CBS_DROPDOWNLIST is 3 and shares a bit with CBS_DROPDOWN, 2; comparing both bits keeps lists
    // without a text field out.
    return (style & 0x3) == CBS_DROPDOWN;
}

}  // namespace

bool IsKeyForTrackList(HWND keyTarget) {
    if (!keyTarget) return true;
    if (HasClass(keyTarget, WC_EDIT) || IsEditableCombo(keyTarget)) return false;
    HWND parent = GetParent(keyTarget);
    return !(parent && IsEditableCombo(parent));
}
