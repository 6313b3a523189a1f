#pragma once
// The value texts of the property map's combo items are English. Those a language translates are
// in the string tables from kFirstId to kLastId, each either a whole text ("Quality") or the note
// after a number ("10 (best)"); every other text (a codec's name, "Auto", "44100") stays as it is.

#include "app/i_zo_multi_language.h"

#include <string>

namespace property_display_text {

inline constexpr UINT kFirstId = 11601;
inline constexpr UINT kLastId = 11614;

std::wstring Translate(IZoMultiLanguage& language, const std::wstring& display);

}  // namespace property_display_text
