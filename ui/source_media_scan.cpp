#include "ui/source_media_scan.h"

#include "platform/wide_path.h"
#include "playlist/media_file_types.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

namespace {

std::wstring LowerCase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

void ProbeAndTell(std::vector<PlaylistItemPtr>& list, const std::wstring& path,
                  const std::string& programKey, const StopCheck& stop,
                  const SourceMediaScan::FoundCallback& found) {
    const std::size_t before = list.size();
    SourceMediaScan::ProbeFileForList(list, path, programKey, stop);
    if (list.size() > before && found) found(path);
}

void Collect(std::vector<PlaylistItemPtr>& list, const std::set<std::wstring>& masks,
             const std::filesystem::path& folder, const std::string& programKey,
             const StopCheck& stop, const SourceMediaScan::FoundCallback& found,
             std::set<std::filesystem::path>& entered) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error || !entered.insert(real).second) return;
    // Stepped with an error code: a folder that fails half-way ends its listing, not the program.
    for (std::filesystem::directory_iterator it(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (stop && stop()) return;
        const std::filesystem::directory_entry& entry = *it;
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            Collect(list, masks, entry.path(), programKey, stop, found, entered);
            continue;
        }
        std::wstring name = WideFromPath(entry.path().filename());
        std::size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos) continue;
        if (masks.count(L"*." + LowerCase(name.substr(dot + 1))))
            ProbeAndTell(list, WideFromPath(entry.path()), programKey, stop, found);
    }
}

}  // namespace

std::set<std::wstring> SourceMediaScan::VideoMaskSet() {
    std::wstring masks;
    GetVideoFileMasks(masks);
    std::set<std::wstring> set;
    std::size_t start = 0;
    while (start <= masks.size()) {
        std::size_t end = masks.find(L';', start);
        if (end == std::wstring::npos) end = masks.size();
        if (end > start) set.insert(LowerCase(masks.substr(start, end - start)));
        start = end + 1;
    }
    return set;
}

void SourceMediaScan::ProbeFileForList(std::vector<PlaylistItemPtr>& list, const std::wstring& path,
                                       const std::string& programKey, const StopCheck& stop) {
    PlaylistItemPtr item = ProbeVideoTrack(path, true, stop);
    if (!item) return;
    item->SetTech("program_key", programKey);
    list.push_back(item);
}

void SourceMediaScan::CollectFolderMedia(std::vector<PlaylistItemPtr>& list,
                                         const std::set<std::wstring>& masks,
                                         const std::wstring& folder, const std::string& programKey,
                                         const StopCheck& stop, const FoundCallback& found) {
    std::set<std::filesystem::path> entered;
    Collect(list, masks, PathFromWide(folder), programKey, stop, found, entered);
}

void SourceMediaScan::ProbeFiles(std::vector<PlaylistItemPtr>& list,
                                 const std::vector<std::wstring>& paths,
                                 const std::string& programKey, const StopCheck& stop,
                                 const FoundCallback& found) {
    for (const std::wstring& path : paths) {
        if (stop && stop()) return;
        ProbeAndTell(list, path, programKey, stop, found);
    }
}
