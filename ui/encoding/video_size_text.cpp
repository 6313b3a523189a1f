#include "ui/encoding/video_size_text.h"

#include <regex>

namespace {

constexpr long kMaxValue = 99999;

bool ReadValue(const std::wstring& digits, int& value) {
    // More digits than the largest value has cannot be in range (leading zeros aside, which only
    // shorten the check).
    std::size_t start = digits.find_first_not_of(L'0');
    if (start == std::wstring::npos) return false;
    if (digits.size() - start > 5) return false;
    long number = std::stol(digits.substr(start));
    if (number < 1 || number > kMaxValue) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool ParseVideoSizeText(const std::wstring& text, int& first, int& second) {
    if (text == L"Auto") {
        first = second = 0;
        return true;
    }
    static const std::wregex kPair(LR"(\s*(\d+)\s*(?:[^\W\d]|:)\s*(\d+)\s*)");
    std::wsmatch match;
    if (!std::regex_match(text, match, kPair)) return false;
    int a = 0;
    int b = 0;
    if (!ReadValue(match[1].str(), a) || !ReadValue(match[2].str(), b)) return false;
    first = a;
    second = b;
    return true;
}
