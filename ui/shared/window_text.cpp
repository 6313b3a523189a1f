/*
 * Sizes a buffer from the reported length plus a terminator, then trims it to the copied count.
 */
#include "ui/shared/window_text.h"

#include "platform/win_user.h"

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
