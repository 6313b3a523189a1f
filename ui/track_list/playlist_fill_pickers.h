#pragma once
// The choices an adding job asks the user for: the system pickers and the 3D layout dialog. The
// window layer supplies them; a missing one answers as if the user cancelled. Each runs modally on
// the main thread with the adding dialog's window as owner and answers true when confirmed.

#include "platform/win_types.h"

#include <functional>
#include <string>
#include <vector>

struct PlaylistFillPickers {
    // title: the picker's title; folder: the starting folder in, the chosen folder out.
    std::function<bool(HWND owner, const std::wstring& title, std::wstring& folder)> pickFolder;
    // filter: pairs of description and masks, NUL-separated; index: 1-based entry to preselect.
    // Several files may be chosen; they come back in the picker's order.
    std::function<bool(HWND owner, const std::wstring& filter, int index,
                       std::vector<std::wstring>& files)>
        pickFiles;
    // path: the initial file name in, the chosen path out. An existing file is confirmed by the
    // user.
    std::function<bool(HWND owner, const std::wstring& filter, const std::wstring& defaultExtension,
                       std::wstring& path)>
        pickSavePath;
    // layout: the preselected index in, the chosen one out.
    std::function<bool(HWND owner, int& layout)> pick3dLayout;
};
