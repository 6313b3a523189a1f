#pragma once

#include <string>

// One available language of the user interface.
struct LanguageInfo {
    std::wstring name;         // as shown in the language menu
    std::wstring code;         // "en", "pt"...
    std::wstring region;       // empty, or "BR"...
    std::wstring libraryPath;  // empty for the built-in English

    // The code alone without a region, else code "-" region ("pt-BR").
    std::wstring GetKey() const { return region.empty() ? code : code + L"-" + region; }
};

// Two records stand for one language when name, code and region agree; the library may differ.
inline bool SameLanguage(const LanguageInfo& a, const LanguageInfo& b) {
    return a.name == b.name && a.code == b.code && a.region == b.region;
}
