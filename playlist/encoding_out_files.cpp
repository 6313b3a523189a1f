#include "playlist/encoding_out_files.h"

#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_settings.h"
#include "app/language_text.h"
#include "playlist/i_zo_playlist_item_meta.h"
#include "playlist/playlist_item.h"

#include <algorithm>
#include <map>
#include <regex>
#include <utility>

namespace {

constexpr char kUseKey[] = "ZoEncodingOutFiles";
constexpr wchar_t kPatternKey[] = L"EncodingOutFiles\\Pattern";
constexpr wchar_t kDefaultPattern[] = L"<Filename>";

// Group 4 holds fields that have no tag and is never shown.
constexpr std::pair<int, int> kCodeGroups[] = {
    {0, 0},    {1, 0},    {2, 0},    {3, 0},    {4, 0},    {6, 0},    {7, 0},    {8, 0},
    {9, 0},    {10, 0},   {11, 0},   {12, 0},   {1001, 1}, {1002, 1}, {1003, 1}, {1021, 1},
    {1022, 1}, {1009, 1}, {1010, 1}, {1011, 1}, {1012, 1}, {1013, 1}, {1004, 2}, {1005, 2},
    {1006, 2}, {1007, 2}, {1008, 2}, {1014, 3}, {1015, 3}, {1018, 3}, {1019, 3}, {1020, 3},
    {1024, 3}, {1025, 3}, {1026, 3}, {1016, 4}, {1017, 4}, {13, 4},   {5, 4},    {1023, 4},
};
constexpr int kHiddenGroup = 4;

// The pattern's sub-folder separator; it becomes the file system's "/" in the finished name.
constexpr wchar_t kPatternSeparator = L'\\';
// Stands for a backslash of a tag value while the name is made, so that only the pattern's own
// backslashes name folders: a backslash is a plain character of a file name here. No text
// decoded from UTF-8 or UTF-16 holds it, as it lies past the last code point.
constexpr wchar_t kPlainBackslash = static_cast<wchar_t>(0x110000);

// The item as the pattern sees it, with every backslash of its texts marked as a plain one; the
// item itself when none has a backslash.
std::shared_ptr<PlaylistItem> WithPlainBackslashes(const std::shared_ptr<PlaylistItem>& item) {
    if (!item) return item;
    std::map<MetaType, std::wstring> texts = item->meta.All();
    if (std::none_of(texts.begin(), texts.end(), [](const auto& field) {
            return field.second.find(kPatternSeparator) != std::wstring::npos;
        }))
        return item;
    auto marked = std::make_shared<PlaylistItem>();
    for (auto& [code, text] : texts) {
        std::replace(text.begin(), text.end(), kPatternSeparator, kPlainBackslash);
        marked->meta.Set(code, std::move(text));
    }
    return marked;
}

// Levels that would climb out of the destination folder ("..", from a tag value say) or mean
// nothing (".") are dropped, so a name always stays below the folder it is joined to.
std::wstring ToContainedRelativePath(const std::wstring& name) {
    std::wstring result;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find(kPatternSeparator, start);
        if (end == std::wstring::npos) end = name.size();
        std::wstring level = name.substr(start, end - start);
        if (!level.empty() && level != L"." && level != L"..") {
            if (!result.empty()) result += L'/';
            result += level;
        }
        start = end + 1;
    }
    return result;
}

}  // namespace

std::wstring RemoveForbiddenFileNameChars(const std::wstring& text, const std::wstring& allowed) {
    static const std::wstring forbidden = L"<>:\"/\\|?*";
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (static_cast<unsigned long>(c) <= 31) continue;
        if (forbidden.find(c) != std::wstring::npos && allowed.find(c) == std::wstring::npos)
            continue;
        result += c;
    }
    return result;
}

EncodingOutFiles::EncodingOutFiles(IZoQueryInterface* registry) : registry_(registry) {
    pattern_ = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
                   .Get()
                   ->ReadString(kPatternKey, kDefaultPattern);
}

void EncodingOutFiles::GetTagGroups(std::map<int, TagGroup>& groups) {
    groups.clear();
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    groups[0].title.clear();
    groups[1].title = LoadText(*language, 11438, L"Technical, Source Audio Info");
    groups[2].title = LoadText(*language, 11439, L"Technical, Source Codec Info");
    groups[3].title = LoadText(*language, 11440, L"Technical, Source File Info");
    for (const auto& [code, group] : kCodeGroups) {
        if (group != kHiddenGroup) groups[group].codes.push_back(code);
    }
}

bool EncodingOutFiles::MakeOutputName(const std::shared_ptr<PlaylistItem>& item,
                                      std::wstring& name) {
    std::wstring expanded;
    if (!ComponentAccessor<IZoPlaylistItemMeta>(registry_, kUseKey)
             .Get()
             ->ExpandPattern(pattern_, WithPlainBackslashes(item), expanded))
        return false;
    static const std::wregex separatorRun(LR"(\\{2,})");
    expanded = RemoveForbiddenFileNameChars(expanded, L"\\");
    expanded = std::regex_replace(expanded, separatorRun, L"\\");
    if (!expanded.empty() && expanded.front() == kPatternSeparator) expanded.erase(0, 1);
    if (!expanded.empty() && expanded.back() == kPatternSeparator) expanded.pop_back();
    name = ToContainedRelativePath(expanded);
    std::replace(name.begin(), name.end(), kPlainBackslash, kPatternSeparator);
    return true;
}

void EncodingOutFiles::GetPresetPatterns(std::vector<std::wstring>& patterns) {
    patterns = {
        L"<Artist>\\[<Date> - ]<Album>\\[<Track Number>. ]<Title>",
        L"[<Artist> - ][<Date> - ]<Album>\\[<Track Number>. ]<Title>",
        L"[<Date> - ]<Album>\\[<Track Number>. ][<Artist> - ]<Title>",
        L"[<Track Number>. ][<Artist> - ]<Title>",
        L"[<Track Number>. ]<Title>",
    };
}

void EncodingOutFiles::SetPattern(const std::wstring& pattern) {
    if (pattern == pattern_) return;
    pattern_ = pattern;
    ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
        .Get()
        ->WriteString(kPatternKey, pattern_);
    patternChanged_(pattern_);
}

std::wstring EncodingOutFiles::GetPattern() { return pattern_; }

boost::signals2::connection EncodingOutFiles::ConnectPatternChanged(
    const PatternChangedSignal::slot_type& slot) {
    return patternChanged_.connect(slot);
}
