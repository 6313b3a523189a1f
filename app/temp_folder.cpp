/*
 * Tries candidate folders in turn, replacing each one that does not exist.
 */
#include "app/temp_folder.h"

#include "app/path_utils.h"
#include "platform/known_folders.h"

#include <vector>

std::wstring GetTempFolderPath() {
    // Asked with size 0, GetTempPathW returns the room needed, terminator included; on success it
    // returns the length without it.
    std::vector<wchar_t> buffer(GetTempPathW(0, nullptr));
    std::wstring folder;
    const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > 0 && length < buffer.size()) folder.assign(buffer.data(), length);
    if (folder.empty() || !DirectoryExists(folder)) folder = L"/tmp/";
    if (!DirectoryExists(folder)) folder = GetPathDirectory(GetModuleFilePath());
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder;
}
