/*
 * Translates between an integer setting and a combo box whose items carry integers. Showing a
 * value looks for its item and falls back to writing digits; reading goes the other way, from
 * selection or typed text to a number.
 */
#include "ui/encoding/combo_values.h"

#include "platform/display/win_ctrl.h"
#include "platform/win_user.h"

#include <climits>
#include <cwctype>
#include <string>
#include <vector>

namespace {

std::wstring WindowText(HWND window) {
    std::vector<wchar_t> buffer(512, L'\0');
    // Holds at most 511 characters and the terminator; longer text is cut, and a failure gives an
    // empty string.
    int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::wstring ItemText(HWND combo, int index) {
    auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    // The reported length leaves out the terminating null that CB_GETLBTEXT writes, hence the
    // extra element.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data());
}

bool ReadUnsigned(const std::wstring& text, int& value) {
    if (text.empty()) return false;
    long long number = 0;
    for (wchar_t c : text) {
        if (!std::iswdigit(static_cast<wint_t>(c))) return false;
        number = number * 10 + (c - L'0');
        // Checked after each digit, so the sum never outgrows long long: 2147483647 passes,
        // 2147483648 is refused. The result is stored only after the loop, which leaves value
        // untouched on failure.
        if (number > INT_MAX) return false;
    }
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool ComboValues::IsEditable(HWND combo) {
    // The combo types are numbers in the two low bits. CBS_DROPDOWNLIST is 3 and contains the bit
    // of CBS_DROPDOWN, 2, so a plain bit test would take a list for editable.
    return (static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE)) & 0x3) == CBS_DROPDOWN;
}

void ComboValues::SelectByData(HWND combo, unsigned int value) {
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Of several items with the same data the last wins; an empty combo skips the loop.
    for (int i = count - 1; i >= 0; --i) {
        if (static_cast<unsigned int>(
                SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    if (IsEditable(combo)) SetWindowTextW(combo, std::to_wstring(value).c_str());
}

bool ComboValues::ReadValue(HWND combo, int& field) {
    if (!IsEditable(combo)) {
        auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        if (selected < 0) return false;
        field = static_cast<int>(
            SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        return true;
    }
    std::wstring text = WindowText(combo);
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // An item's text goes before the number it spells: typing 2 where an item "2" carries 5 gives
    // 5.
    for (int i = count - 1; i >= 0; --i) {
        if (ItemText(combo, i) == text) {
            field = static_cast<int>(
                SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            return true;
        }
    }
    return ReadUnsigned(text, field);
}
