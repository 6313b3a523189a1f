/*
 * Puts media clips under chosen names as symbolic links, and collects the paths of playlist items
 * as wide text.
 */
#include "tests/playlist/fill_environment.h"

#include "platform/wide_path.h"

namespace test {

std::wstring LinkClip(const std::filesystem::path& folder, const std::string& name,
                      const std::string& clip) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / name;
    // Throws when the link already exists, so a name can be used once per folder.
    std::filesystem::create_symlink(Media::Get(clip), link);
    return WideFromPath(link);
}

std::vector<std::wstring> ItemPaths(const std::vector<PlaylistItemPtr>& items) {
    std::vector<std::wstring> paths;
    for (const PlaylistItemPtr& item : items) {
        std::wstring path;
        item->GetMeta(MetaType::ItemPath, path);
        paths.push_back(path);
    }
    return paths;
}

}  // namespace test
