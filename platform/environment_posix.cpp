// Environment strings.

#include "platform/win_process.h"

#include "platform/wide_text.h"

#include <algorithm>
#include <cstdlib>
#include <string>

DWORD ExpandEnvironmentStringsW(const wchar_t* source, wchar_t* destination, DWORD size) {
    if (!source) return 0;
    const std::wstring text = source;
    std::wstring out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find(L'%', at);
        // With no opening sign, npos is passed on; either sign missing means the rest is copied as
        // it stands.
        const std::size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::wstring name = text.substr(open + 1, close - open - 1);
        // An empty name, as in "%%", is never looked up and so stays as two percent signs.
        const char* value = name.empty() ? nullptr : std::getenv(PlatformWideToUtf8(name).c_str());
        // A name that is not set stays as written.
        out += value ? PlatformUtf8ToWide(value) : text.substr(open, close - open + 1);
        at = close + 1;
    }
    // The size counts the terminator: "a%X%b" with X set to "12" gives "a12b" and 5. A smaller
    // buffer is left untouched, and the caller learns the size from the same return value.
    const auto needed = static_cast<DWORD>(out.size() + 1);
    if (destination && size >= needed) std::copy_n(out.c_str(), needed, destination);
    return needed;
}
