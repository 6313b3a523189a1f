/*
 * Turns paths into playlist tracks by probing files and appending a track for those that pass. The
 * folder route first sifts names by extension against a mask set such as VideoMaskSet builds,
 * while the list route probes whatever it is given; both append to the caller's list and report a
 * success through the callback. Tracks already appended stay in the list when a stop cuts the work
 * short.
 */
#include "ui/source_media_scan.h"

#include "playlist/folder_walk.h"
#include "playlist/media_file_types.h"

#include <cwctype>

namespace {

std::wstring LowerCase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

void ProbeAndTell(std::vector<PlaylistItemPtr>& list, const std::wstring& path,
                  const std::string& programKey, const StopCheck& stop,
                  const SourceMediaScan::FoundCallback& found) {
    // ProbeFileForList returns nothing, so growth of the list is the sign of success.
    const std::size_t before = list.size();
    SourceMediaScan::ProbeFileForList(list, path, programKey, stop);
    if (list.size() > before && found) found(path);
}

}  // namespace

std::set<std::wstring> SourceMediaScan::VideoMaskSet() {
    std::wstring masks;
    GetVideoFileMasks(masks);
    std::set<std::wstring> set;
    std::size_t start = 0;
    // Empty pieces are skipped and spaces are kept: "*.avi;;*.MKV" gives "*.avi" and "*.mkv".
    // After the last piece start is size + 1, which ends the loop.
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
    FolderWalk(stop).Walk(folder, [&](const std::wstring& path, const std::wstring& name) {
        // Masks are compared as whole strings, not as wildcards, so they must be in lower case:
        // "Clip.Part1.MKV" is looked up as "*.mkv". A name without a dot is passed over.
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && masks.count(L"*." + LowerCase(name.substr(dot + 1))))
            ProbeAndTell(list, path, programKey, stop, found);
    });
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
