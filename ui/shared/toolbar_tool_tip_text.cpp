/*
 * Turns a button's command id into tooltip text, reading the string resource in place and copying
 * only the part that fits.
 */
#include "ui/shared/toolbar_tool_tip_text.h"

#include "platform/current_app_module.h"
#include "platform/resource_module.h"

#include <algorithm>
#include <cwchar>

bool OnToolbarToolTipText(NMHDR* header) {
    if (!header || header->code != TTN_GETDISPINFOW) return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const wchar_t* text = nullptr;
    // With a size of 0 the string's own read-only text is handed out.
    const int length = LoadStringW(GetResourceInstance(), static_cast<UINT>(header->idFrom),
                                   reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || !text) return false;
    // szText holds 80 characters, so 79 leave room for the terminating null.
    constexpr int kMax = 79;
    int cut = std::min(length, kMax);
    if (const wchar_t* tab = std::wmemchr(text, L'\t', static_cast<std::size_t>(cut)))
        cut = static_cast<int>(tab - text);
    // A string resource need not end in a null, so it is copied by count and terminated by hand.
    std::wmemcpy(info->szText, text, static_cast<std::size_t>(cut));
    info->szText[cut] = L'\0';
    info->lpszText = info->szText;
    info->uFlags |= TTF_DI_SETITEM;
    return true;
}
