#pragma once
// Texts shown to the user through the language component, with the English default whenever
// the component answers nothing (it is missing, or its table lacks the id), so that a message
// shown to the user is never blank.

#include "app/i_zo_multi_language.h"
#include "app/language_format.h"

#include <string>

std::wstring LoadText(IZoMultiLanguage& language, UINT id, const wchar_t* english);
// english holds one "%s", which takes arg.
std::wstring FormatText(IZoMultiLanguage& language, UINT id, const wchar_t* english,
                        const std::wstring& arg);
// english holds the directives of FormatLanguageText, which args fill; with no args the text keeps
// its directives, for FormatLanguageText to fill later.
std::wstring FormatTextArgs(IZoMultiLanguage& language, UINT id, const wchar_t* english,
                            const std::vector<LanguageFormatArg>& args);
