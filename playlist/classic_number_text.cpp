#include "playlist/classic_number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace {

// The C library's readers follow the process locale; these take the "C" locale explicitly.
locale_t ClassicCLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::wstring DoubleToText(double value) {
    // to_chars with a precision is printf's "%.*g" in the "C" locale.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                6);
    if (result.ec != std::errc()) return {};
    return std::wstring(buffer, result.ptr);
}

double TextToDouble(const std::string& text) {
    return strtod_l(text.c_str(), nullptr, ClassicCLocale());
}

std::int64_t TextToInt64(const std::string& text) {
    return strtoll_l(text.c_str(), nullptr, 10, ClassicCLocale());
}

std::int64_t TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double; everything below it truncates into range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
