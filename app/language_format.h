#pragma once
// printf-style formatting of language texts with typed arguments: each directive takes the next
// argument, which must be of the directive's kind (an integer for d/i/o/u/x/X/p, a floating value
// for e/E/f/g/G, a text for s/S, a character or integer for c/C). "%%" is a percent sign.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

struct LanguageFormatArg {
    enum class Kind { kInteger, kReal, kText, kChar };
    Kind kind = Kind::kInteger;
    std::int64_t integer = 0;
    double real = 0;
    std::wstring text;
};

template <class T>
LanguageFormatArg MakeLanguageFormatArg(const T& value) {
    LanguageFormatArg arg;
    using Plain = std::decay_t<T>;
    if constexpr (std::is_array_v<T>) {
        arg.kind = LanguageFormatArg::Kind::kText;
        arg.text = value;
    } else if constexpr (std::is_same_v<Plain, wchar_t> || std::is_same_v<Plain, char>) {
        arg.kind = LanguageFormatArg::Kind::kChar;
        arg.integer = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>) {
        arg.integer = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_floating_point_v<Plain>) {
        arg.kind = LanguageFormatArg::Kind::kReal;
        arg.real = static_cast<double>(value);
    } else if constexpr (std::is_same_v<Plain, const wchar_t*> || std::is_same_v<Plain, wchar_t*>) {
        arg.kind = LanguageFormatArg::Kind::kText;
        arg.text = value ? value : L"";
    } else {
        static_assert(std::is_convertible_v<T, std::wstring>,
                      "a language text takes numbers and wide texts only");
        arg.kind = LanguageFormatArg::Kind::kText;
        arg.text = value;
    }
    return arg;
}

// The kinds the directives of the text ask for, in order; nullopt when a "%" starts no valid
// directive.
std::optional<std::vector<LanguageFormatArg::Kind>> LanguageFormatDirectives(
    const std::wstring& text);
// False (out untouched) when the arguments do not fit the directives or the formatter refuses.
bool FormatLanguageText(const std::wstring& format, const std::vector<LanguageFormatArg>& args,
                        std::wstring& out);
