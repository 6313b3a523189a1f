/*
 * Translates a display text by finding its English form among the string ids and loading the same
 * id in the current language.
 */
#include "ui/encoding/property_display_text.h"

#include "app/language_text.h"
#include "platform/resource_module.h"

namespace property_display_text {

std::wstring Translate(IZoMultiLanguage& language, const std::wstring& display) {
    std::wstring number;
    std::wstring words = display;
    const std::size_t note = display.find(L" (");
    if (note != std::wstring::npos && !display.empty() && display.back() == L')') {
        // "10 (best)" splits after the space into "10 " and "(best)", so only the note is looked
        // up and the number is put back unchanged.
        number = display.substr(0, note + 1);
        words = display.substr(note + 1);
    }
    // The program's own table holds the English of each id.
    for (UINT id = kFirstId; id <= kLastId; ++id) {
        const wchar_t* english = FindModuleString(nullptr, id);
        if (english && words == english) return number + LoadText(language, id, english);
    }
    return display;
}

}  // namespace property_display_text
