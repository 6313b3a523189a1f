/*
 * Reads and sorts a folder's names, then takes them in turn, visiting files and descending into
 * folders, so both come interleaved in name order. entered_ lasts as long as the walker, so a
 * later Walk skips folders already entered.
 */
#include "playlist/folder_walk.h"

#include "app/text_convert.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    // Keeps the root from giving "//name".
    if (!folder.empty() && folder.back() == L'/') return folder + name;
    return folder + L"/" + name;
}

}  // namespace

void FolderWalk::Walk(const std::wstring& folder, const FileVisit& visit) {
    if (Stopped()) return;
    const std::string narrow = WideToUtf8(folder);
    struct stat st {};
    if (::stat(narrow.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // Device and inode identify a folder whatever path led to it, so a link to a parent is not
    // entered again.
    if (!entered_.insert({st.st_dev, st.st_ino}).second) return;

    // The names are gathered first so that no folder stays open while the tree below it is walked.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(narrow.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        // This leaves one level only; the levels above stop because they ask again, so the check
        // must go on answering true.
        if (Stopped()) return;
        const std::wstring wideName = Utf8ToWide(name);
        const std::wstring full = JoinPath(folder, wideName);
        struct stat entry {};
        if (::stat(WideToUtf8(full).c_str(), &entry) != 0) continue;
        if (S_ISDIR(entry.st_mode)) {
            Walk(full, visit);
        } else if (S_ISREG(entry.st_mode)) {
            visit(full, wideName);
        }
    }
}
