#pragma once
// Path splitting and joining on POSIX paths: "/" separates, a leading "/" makes a path absolute.

#include <string>

std::wstring GetPathDirectory(const std::wstring& path);
// The path itself when absolute, else the base file's directory followed directly by the path.
std::wstring MakeAbsolutePath(const std::wstring& path, const std::wstring& baseFilePath);
// Relative to the running program's file.
std::wstring MakeModuleRelativePath(const std::wstring& path);
std::wstring GetModuleFilePath();
std::wstring GetFileName(const std::wstring& path);
std::wstring GetFileTitle(const std::wstring& path);
std::wstring GetFileExtension(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool IsAbsolutePath(const std::wstring& path);
// Cue-sheet track paths: "\\.\CUE?NN:" followed by the sheet's path.
bool IsCueTrackPath(const std::wstring& path);
std::wstring StripCueTrackPrefix(const std::wstring& path);
