#pragma once
// UTF-8 <-> wide text at the platform's own boundaries (paths, command lines, names of shared
// objects). An invalid byte becomes the lone surrogate U+DC80 + (byte - 0x80) and goes back to that
// byte, so any file name survives the round trip.

#include <string>

std::string PlatformWideToUtf8(const std::wstring& text);
std::wstring PlatformUtf8ToWide(const std::string& bytes);
