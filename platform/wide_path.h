#pragma once
// std::filesystem paths to and from the program's wide text, through the one UTF-8 codec. A path's
// own wide conversions (wstring(), construction from a wide string) go through the C++ locale,
// which throws on names it cannot convert: every non-ASCII name in the "C" locale the program
// runs in, and any name that is not valid UTF-8.

#include <filesystem>
#include <string>

std::filesystem::path PathFromWide(const std::wstring& path);
std::wstring WideFromPath(const std::filesystem::path& path);
