#pragma once
// Texts of the playlist side through the language component, with the English default whenever
// the component answers nothing (it is missing, or its table lacks the id), so that a message
// shown to the user is never blank.

#include "app/i_zo_multi_language.h"

#include <string>

std::wstring LoadText(IZoMultiLanguage& language, UINT id, const wchar_t* english);
// english holds one "%s", which takes arg.
std::wstring FormatText(IZoMultiLanguage& language, UINT id, const wchar_t* english,
                        const std::wstring& arg);
