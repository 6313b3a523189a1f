/*
 * Turns map text into an int by one of two routes chosen by the property's name: FFmpeg's format
 * tables for the two format properties, strict decimal digits for the rest.
 */
#include "engine/property_value.h"

#include "app/text_convert.h"
#include "engine/ff_guarded_calls.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace {

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
    const std::wstring other = b;
    // The lengths must be compared first, because std::equal reads as many characters from other
    // as a has.
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

bool ParsePropertyValue(const std::wstring& property, const std::wstring& text, int& value) {
    const bool sampleFmt = EqualsIgnoringCase(property, L"sample_fmt");
    if (sampleFmt || EqualsIgnoringCase(property, L"pix_fmt")) {
        const std::string name = WideToMultiByte(text, kCodePageAnsi);
        const int number = sampleFmt ? FfGetSampleFmt(name.c_str()) : FfGetPixFmt(name.c_str());
        // -1 is FFmpeg's "none" for both sample and pixel formats.
        if (number == -1) return false;
        value = number;
        return true;
    }
    if (text.empty()) return false;
    long long number = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        number = number * 10 + (c - L'0');
        // Testing after each digit keeps the long long from overflowing on long input; 2147483648
        // is refused at its last digit.
        if (number > INT_MAX) return false;
    }
    value = static_cast<int>(number);
    return true;
}
