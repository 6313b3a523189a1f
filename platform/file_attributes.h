#pragma once
// File attributes and folder creation under the Windows names. Paths are wide POSIX paths.

#include "platform/win_types.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// INVALID_FILE_ATTRIBUTES when the path does not exist. A name starting with "." is hidden; a file
// the user may not write is read-only; a plain file with neither is FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributesW(const wchar_t* path);
// Makes one folder; FALSE when it exists already or its parent is missing. security must be null.
BOOL CreateDirectoryW(const wchar_t* path, void* security);
