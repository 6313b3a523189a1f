/*
 * Asks the language component for each text first and, when that leaves the result empty, builds
 * it from the English default and the same arguments.
 */
#include "app/language_text.h"

std::wstring LoadText(IZoMultiLanguage& language, UINT id, const wchar_t* english) {
    std::wstring text;
    language.FormatString(text, id, english);
    return text.empty() ? std::wstring(english) : text;
}

std::wstring FormatText(IZoMultiLanguage& language, UINT id, const wchar_t* english,
                        const std::wstring& arg) {
    std::wstring text;
    language.FormatString(text, id, english, arg.c_str());
    if (!text.empty()) return text;
    text = english;
    // Only the first "%s" is replaced: "Open %s" with "a.txt" gives "Open a.txt".
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, arg);
    return text;
}

std::wstring FormatTextArgs(IZoMultiLanguage& language, UINT id, const wchar_t* english,
                            const std::vector<LanguageFormatArg>& args) {
    std::wstring out;
    language.FormatStringArgs(out, id, english, args);
    // Arguments that do not fit leave english with its directives unfilled.
    if (out.empty() && !FormatLanguageText(english, args, out)) out = english;
    return out;
}
