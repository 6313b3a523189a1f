#include "platform/display/access_key.h"

#include "platform/display/qt_view.h"

#include <QChar>

namespace {

wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(QChar::toUpper(static_cast<char32_t>(c))); }

}  // namespace

wchar_t AccessKeyOf(const std::wstring& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return Upper(text[i + 1]);
        ++i;
    }
    return 0;
}

bool PressesAccessKey(const std::wstring& text, WPARAM key, LPARAM lParam) {
    const wchar_t access = AccessKeyOf(text);
    if (!access) return false;
    // The character counts where there is one: keys of letters beyond A to Z have no virtual key.
    if (const wchar_t typed = qtview::KeyCharacter(lParam)) return Upper(typed) == access;
    const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    return letterOrDigit && static_cast<WPARAM>(access) == key;
}
