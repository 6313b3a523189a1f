#pragma once

#include <string>

// Reads a property value text of the property map. "sample_fmt" and "pix_fmt" (in any case) take
// FFmpeg format names and give their numbers; every other property takes a plain decimal number
// (digits only, within int). False, with value untouched, for anything else. Any thread.
bool ParsePropertyValue(const std::wstring& property, const std::wstring& text, int& value);
