/*
 * Builds the NUL-separated filters of the file pickers and uses the media filter to tell whether a
 * path is media. The video entry, the audio entry and the provider's entries are first collected
 * in a string of their own, because the masks of the entry for all supported files are gathered
 * from it and that entry stands before them. ChooserFilterPairs takes such a filter apart again.
 */
#include "playlist/media_file_types.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_our_products.h"
#include "app/null_components.h"
#include "app/path_utils.h"

#include <algorithm>
#include <mutex>
#include <regex>

namespace {

constexpr char kFillUseKey[] = "ZoPlaylistFill";

std::wstring Text(IZoQueryInterface* registry, unsigned id, const wchar_t* english) {
    std::wstring out;
    ComponentAccessor<IZoMultiLanguage>(registry, kFillUseKey)
        .Get()
        ->FormatString(out, id, english);
    return out;
}

// Every "*.ext" followed by ";", "|" or NUL, each with a ";" after it, the last ";" dropped.
std::wstring CollectMasks(const std::wstring& text) {
    // The separator after the mask is required: "*.mp3" in a description like "MP3 (*.mp3)" is
    // followed by ")" and is not taken a second time. "*.*" never matches, as an extension needs a
    // letter or digit.
    static const std::wregex mask(L"(\\*\\.[a-zA-Z0-9]+)[;|\\x00]");
    std::wstring masks;
    for (auto it = std::wsregex_iterator(text.begin(), text.end(), mask);
         it != std::wsregex_iterator(); ++it) {
        masks += (*it)[1].str() + L";";
    }
    if (!masks.empty()) masks.pop_back();
    return masks;
}

// The NUL is pushed as a character, since appending it as a C string would add nothing. A part
// must not be empty: its lone NUL would read as the end of the filter.
void AppendPart(std::wstring& filter, const std::wstring& part) {
    filter += part;
    filter.push_back(L'\0');
}

}  // namespace

void GetVideoFileMasks(std::wstring& masks) {
    masks =
        L"*.avi;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;*.pva;*.evo;*.m2p;*.ts;*.tp;*.trp;*."
        L"m2t;"
        L"*.m2ts;*.mts;*.rec;*.ifo;*.vob;*.mkv;*.webm;*.mp4;*.m4v;*.mp4v;*.mpv4;*.hdmov;*.mov;*."
        L"3gp;"
        L"*.3gpp;*.3ga;*.3g2;*.3gp2;*.flv;*.f4v;*.ogm;*.ogv;*.rm;*.ram;*.rt;*.rp;*.rmm;*.wmv;*.wmp;"
        L"*.wm;*.asf";
}

void BuildMediaFileFilter(std::wstring& filter, IZoQueryInterface* registry, int* index) {
    std::wstring media;
    std::wstring videoMasks;
    GetVideoFileMasks(videoMasks);
    AppendPart(media, Text(registry, 11233, L"All video files"));
    AppendPart(media, videoMasks);

    std::wstring patterns;
    ComponentAccessor<IZoProviderManager>(registry, kFillUseKey)
        .Get()
        ->GetFilePatterns(patterns, 0, 0);
    bool audioEntry = false;
    if (!patterns.empty()) {
        std::wstring audioMasks = CollectMasks(patterns);
        if (!audioMasks.empty()) {
            AppendPart(media, Text(registry, 11234, L"All audio files"));
            AppendPart(media, audioMasks);
            // The provider's own entries follow unchanged; they carry their own NULs.
            media += patterns;
            audioEntry = true;
        }
    }

    filter.clear();
    AppendPart(filter, Text(registry, 11235, L"All files"));
    AppendPart(filter, L"*.*");
    if (audioEntry) {
        AppendPart(filter, Text(registry, 11236, L"All supported files"));
        // The NUL that AppendPart put after the video masks lets the last of them, "*.asf", match
        // too.
        AppendPart(filter, CollectMasks(media));
    }
    filter += media;
    filter.push_back(L'\0');
    // Entry 2 is "All supported files" when there are audio masks; otherwise the video entry
    // directly follows "All files" and takes that place.
    if (index) *index = 2;
}

std::vector<std::pair<std::wstring, std::wstring>> ChooserFilterPairs(const std::wstring& filter,
                                                                      int preselect) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    // Stops at the closing NUL, where end equals start. Text without a NUL after it is dropped,
    // and so is a last description without masks in the loop below.
    for (size_t end; (end = filter.find(L'\0', start)) != std::wstring::npos && end > start;
         start = end + 1) {
        parts.push_back(filter.substr(start, end - start));
    }
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    if (preselect >= 1 && static_cast<size_t>(preselect) <= pairs.size()) {
        // Only the entries up to the chosen one move: with preselect 3, A B C D becomes C A B D.
        std::rotate(pairs.begin(), pairs.begin() + (preselect - 1), pairs.begin() + preselect);
    }
    return pairs;
}

void BuildPlaylistFileFilter(std::wstring& filter, IZoQueryInterface* registry, bool save,
                             std::wstring& defaultExtension) {
    filter.clear();
    // The open filter is a single entry and leaves defaultExtension as the caller passed it.
    if (!save) {
        AppendPart(filter, L"Playlist files (*.tspl;*.tsppl;*.m3u;*.m3u8)");
        AppendPart(filter, L"*.tsppl;*.tspl;*.m3u;*.m3u8");
        filter.push_back(L'\0');
        return;
    }
    std::wstring player;
    if (!ComponentAccessor<IZoOurProducts>(registry, kFillUseKey)
             .Get()
             ->GetProductName("TSP", player, nullptr)) {
        player.clear();
    }
    AppendPart(filter, player + L" playlists (*.tsppl)");
    AppendPart(filter, L"*.tsppl");
    AppendPart(filter, L"Playlists (*.m3u)");
    AppendPart(filter, L"*.m3u");
    AppendPart(filter, L"Playlists in Utf-8 (*.m3u8)");
    AppendPart(filter, L"*.m3u8");
    filter.push_back(L'\0');
    defaultExtension = L"tsppl";
}

bool IsSupportedMediaFile(IZoQueryInterface* registry, const std::wstring& path) {
    std::wstring extension = GetFileExtension(path);
    if (extension.empty()) return false;
    // Only ASCII letters are folded, so the result does not depend on the locale. The masks are
    // compared as they stand.
    for (wchar_t& c : extension) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    static std::once_flag once;
    static std::wstring filter;
    // Callers arriving during the first build wait for it; afterwards the filter is only read and
    // needs no lock. The registry of later calls is not used.
    std::call_once(once, [registry] { BuildMediaFileFilter(filter, registry, nullptr); });
    return filter.find(L"*." + extension) != std::wstring::npos;
}
