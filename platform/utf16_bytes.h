#pragma once
// Wide text as the UTF-16LE bytes that stored Windows formats hold (registry texts). Characters
// beyond the basic plane become surrogate pairs; lone surrogates (the program's stand-ins for
// undecodable bytes) are kept as single units, so every wide text survives the round trip.

#include "platform/win_types.h"

#include <cstddef>
#include <string>
#include <vector>

// No terminating NUL is added.
std::vector<BYTE> WideToUtf16Bytes(const std::wstring& text);
// An odd trailing byte is ignored. Embedded NULs are kept.
std::wstring Utf16BytesToWide(const BYTE* data, std::size_t size);
