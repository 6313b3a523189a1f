#pragma once
// The English name of a locale's language ("de_DE.UTF-8" -> "German"); "" for an empty name, for
// "C" and "POSIX", and for a language the display library does not know. Any thread.

#include <string>

std::wstring EnglishLanguageName(const std::string& localeName);
