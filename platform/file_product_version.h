#pragma once
// The product version a binary of ours carries (platform/product_version_stamp.h), read from the
// file without loading it. Any thread.

#include <string>

// False, with the outputs left alone, when the path is not a regular file, cannot be read, is not
// a 64-bit little-endian ELF image or holds no well-formed stamp. Any output may be null.
bool GetFileProductVersion(const std::wstring& path, int* major, int* minor, int* build,
                           int* revision);
