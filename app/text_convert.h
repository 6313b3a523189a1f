#pragma once
// Text conversion between wide strings and byte strings.
//
// UTF-8 decoding never shortens text: a byte that is not part of a valid UTF-8 sequence becomes
// the lone surrogate U+DC80 + (byte - 0x80), and encoding turns such a character back into that
// byte. A file name in a legacy encoding thus survives the round trip and still opens.

#include <string>

inline constexpr unsigned kCodePageUtf8 = 65001;
inline constexpr unsigned kCodePageAnsi = 0;  // the program's text encoding: UTF-8 on Linux

// Empty for empty input. Code pages other than UTF-8 are single-byte tables known to iconv.
std::wstring MultiByteToWide(const std::string& bytes, unsigned codePage);
// Characters a single-byte code page lacks become a blank.
std::string WideToMultiByte(const std::wstring& text, unsigned codePage);
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& text);
