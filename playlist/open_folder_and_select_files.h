#pragma once

#include <set>
#include <string>

// Shows the folder in the desktop's file manager with the files selected (the FileManager1
// service of the session bus); when that does not answer, or no file is given, opens the folder
// with the desktop's default handler. Nothing goes through a shell. Main thread; may take a few
// seconds when the bus is slow.
void OpenFolderAndSelectFiles(const std::wstring& folder, const std::set<std::wstring>& files);

// "file://" followed by the path's UTF-8 bytes, every byte but letters, digits, "-._~/" escaped
// as %XX.
std::string MakeFileUri(const std::wstring& path);
// The ShowItems argument list: "['uri', ...]"; the escaped URIs cannot close the quotes.
std::string MakeShowItemsArgument(const std::set<std::wstring>& files);
