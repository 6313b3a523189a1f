#pragma once
// Numbers written into and read from stored texts. They always use "." as the decimal separator and
// no digit grouping, whatever locale the process runs under, so that files move between users.

#include <cstdint>
#include <string>

// printf's "%g" with six significant digits: 5025.63, 0.5, 7200, 1.23457e+06.
std::wstring DoubleToText(double value);
// The leading number of the text (blanks before it skipped); 0 when the text does not start with
// one.
double TextToDouble(const std::string& text);
std::int64_t TextToInt64(const std::string& text);
// Saturates at the ends of the range; NaN gives 0.
std::int64_t TruncateToInt64(double value);
