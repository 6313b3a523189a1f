/*
 * Checks a printf-style text against typed arguments before filling it in, so that a text whose
 * directives do not suit the arguments is refused. The text is scanned into one kind per
 * directive, in text order; the formatter compares that list with the arguments and only then
 * hands them to boost::format.
 */
#include "app/language_format.h"

#include <boost/format.hpp>

#include <regex>

using Kind = LanguageFormatArg::Kind;

namespace {

std::optional<Kind> KindOf(wchar_t conversion) {
    switch (conversion) {
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G': return Kind::kReal;
    case L's':
    case L'S': return Kind::kText;
    case L'c':
    case L'C': return Kind::kChar;
    case L'd':
    case L'i':
    case L'o':
    case L'u':
    case L'x':
    case L'X':
    case L'p': return Kind::kInteger;
    default: return std::nullopt;
    }
}

// Integer and character stand in for each other because both are read from the argument's integer
// field; real and text must match exactly.
bool Fits(Kind wanted, Kind given) {
    if (wanted == given) return true;
    return (wanted == Kind::kChar && given == Kind::kInteger) ||
           (wanted == Kind::kInteger && given == Kind::kChar);
}

}  // namespace

std::optional<std::vector<Kind>> LanguageFormatDirectives(const std::wstring& text) {
    static const std::wregex directive(
        LR"(%(?:\d+\$)?[-=_+#0 ]*\d*(?:\.\d+)?[lLh]?([pxXodiueEfgGsScC]))");
    std::vector<Kind> kinds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        // "%%" is a literal percent sign and takes no argument, so both characters are skipped.
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        std::wsmatch match;
        auto from = text.begin() + static_cast<long>(i);
        // match_continuous ties the match to this percent sign; without it a malformed directive
        // would be passed over for a later one.
        if (!std::regex_search(from, text.end(), match, directive,
                               std::regex_constants::match_continuous))
            return std::nullopt;
        // KindOf covers every letter the pattern's group accepts, so the optional is never empty
        // here.
        kinds.push_back(*KindOf(match[1].str()[0]));
        // Stops on the directive's last character, as the loop adds one: "%5d" at 0 moves i to 2,
        // then 3.
        i += static_cast<std::size_t>(match.length(0)) - 1;
    }
    return kinds;
}

bool FormatLanguageText(const std::wstring& format, const std::vector<LanguageFormatArg>& args,
                        std::wstring& out) {
    auto kinds = LanguageFormatDirectives(format);
    if (!kinds || kinds->size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!Fits((*kinds)[i], args[i].kind)) return false;
    try {
        boost::wformat formatter(format);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const LanguageFormatArg& arg = args[i];
            // The directive's kind picks the type, since boost prints by argument type: 65 gives
            // "A" for %c and "65" for %d.
            switch ((*kinds)[i]) {
            case Kind::kInteger: formatter % static_cast<long long>(arg.integer); break;
            case Kind::kReal: formatter % arg.real; break;
            case Kind::kText: formatter % arg.text; break;
            case Kind::kChar: formatter % static_cast<wchar_t>(arg.integer); break;
            }
        }
        // Assigned only on success, so out keeps its old text whenever false is returned.
        out = formatter.str();
        return true;
    } catch (const boost::io::format_error&) {
        return false;
    }
}
