/*
 * Turns the stream selectors and markers of a graph into menu data. ListStreams collects entries,
 * AppendStreamLines gives each a menu id, and SelectStream switches on the entry at a list
 * position. Each entry holds its own reference to the selector it came from, so a list can be used
 * after the enumeration has ended.
 */
#include "player/stream_menu.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "platform/display/win_menu.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph/graph_utils.h"
#include "player/filters/ds_audio_switcher_filter.h"

namespace {

// Two subtitle filters that list two streams of their own after the subtitles.
REELSMITH_GUID(CLSID_SubtitleFilterA, 0x93A22E7A, 0x5091, 0x45EF, 0xBA, 0x61, 0x6D, 0xA2, 0x61,
               0x56, 0xA5, 0xD0);
REELSMITH_GUID(CLSID_SubtitleFilterB, 0x9852A670, 0xF845, 0x491B, 0x9B, 0xE6, 0xEB, 0xD8, 0x41,
               0xB8, 0xA6, 0x13);

constexpr size_t kMaxChapters = 110;
// Text number of the "Chapter %d" pattern that LoadChapters uses for markers without a title.
constexpr UINT kUntitledChapterText = 11333;

// Info allocates the type and the name for the caller. The type goes to a shared pointer that
// frees it with the last copy of the entry; the name is copied and freed here. A null group means
// that the caller does not need the group number.
bool ReadEntry(IAMStreamSelect* select, long index, StreamMenuEntry& entry, DWORD* group) {
    AM_MEDIA_TYPE* type = nullptr;
    LPWSTR name = nullptr;
    DWORD flags = 0;
    if (FAILED(select->Info(index, &type, &flags, nullptr, group, &name, nullptr, nullptr)))
        return false;
    entry.mediaType = std::shared_ptr<AM_MEDIA_TYPE>(type, DeleteMediaType);
    entry.select = ComPtr<IAMStreamSelect>(select);
    entry.flags = flags;
    entry.index = index;
    entry.name = name ? name : L"";
    CoTaskMemFree(name);
    return true;
}

}  // namespace

std::vector<StreamMenuEntry> ListStreams(IFilterGraph2* graph, REFGUID majorType) {
    std::vector<StreamMenuEntry> list;
    if (!graph) return list;
    // A switcher that can select streams settles the audio list, even when it yields no entries;
    // the groups of other filters are then not looked at.
    if (majorType == MEDIATYPE_Audio) {
        if (auto select = FindAudioSwitcher(graph).As<IAMStreamSelect>()) {
            DWORD count = 0;
            select->Count(&count);
            for (DWORD i = 0; i < count; ++i) {
                StreamMenuEntry entry;
                if (ReadEntry(select.Get(), static_cast<long>(i), entry, nullptr))
                    list.push_back(std::move(entry));
            }
            return list;
        }
    }
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Out()))) return list;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Out(), nullptr) == S_OK) {
        auto select = filter.As<IAMStreamSelect>();
        CLSID clsid{};
        DWORD count = 0;
        if (!select || FAILED(filter->GetClassID(&clsid)) || FAILED(select->Count(&count)))
            continue;
        const bool subtitleFilter = majorType == MEDIATYPE_Subtitle &&
                                    (clsid == CLSID_SubtitleFilterA ||
                                     clsid == CLSID_SubtitleFilterB);
        if (subtitleFilter) {
            // The filter's own two streams come last, so lowering the count cuts them off: 5
            // streams leave indexes 0 to 2, and 2 or fewer leave nothing to list.
            if (count <= 2) continue;
            count -= 2;
        }
        // Streams of one group exclude each other. The map puts the groups in ascending order of
        // number, while entries keep the filter's order.
        std::map<DWORD, std::vector<StreamMenuEntry>> groups;
        for (DWORD i = 0; i < count; ++i) {
            StreamMenuEntry entry;
            DWORD group = 0;
            if (ReadEntry(select.Get(), static_cast<long>(i), entry, &group))
                groups[group].push_back(std::move(entry));
        }
        for (auto& [group, entries] : groups) {
            // A group of one offers no choice.
            if (entries.size() < 2) continue;
            bool wanted = subtitleFilter;
            // One entry of the wanted type brings in the whole group, including entries that have
            // another type or none, such as an "off" line.
            for (const StreamMenuEntry& entry : entries)
                wanted = wanted || (entry.mediaType && entry.mediaType->majortype == majorType);
            if (!wanted) continue;
            // The default entry has index -1 and acts as a separator. It is added only between
            // groups, so the list neither starts nor ends with one.
            if (!list.empty()) list.push_back(StreamMenuEntry{});
            for (StreamMenuEntry& entry : entries) list.push_back(std::move(entry));
        }
    }
    return list;
}

bool SelectStream(const std::vector<StreamMenuEntry>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size()) || list[index].index < 0 ||
        !list[index].select)
        return false;
    // The position in the list and the stream's index within its filter differ once separators or
    // several filters are listed, so the stored index is used.
    return SUCCEEDED(list[index].select->Enable(list[index].index, 1));
}

// A separator uses up an id too, so id - first is the position in the list that SelectStream
// expects. With first 100, the lines A, B, separator, C, D get 100 to 104, and groups receives
// (100, 101) and (103, 104).
std::vector<UINT> AppendStreamLines(HMENU menu, const std::vector<StreamMenuEntry>& list,
                                    UINT first, UINT last,
                                    std::vector<std::pair<UINT, UINT>>* groups) {
    std::vector<UINT> marked;
    UINT id = first;
    UINT groupFirst = first;
    UINT on = 0;
    // The value 0 stands for no marked line, so ids must start above 0. When several lines of a
    // group are on, the last one is marked. The id comparison keeps out an empty group when the
    // lines end right after a separator.
    auto endGroup = [&] {
        if (on) marked.push_back(on);
        if (groups && id > groupFirst) groups->emplace_back(groupFirst, id - 1);
        on = 0;
    };
    for (size_t i = 0; i < list.size() && id < last; ++i, ++id) {
        if (list[i].index < 0) {
            endGroup();
            AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
            groupFirst = id + 1;
            continue;
        }
        AppendMenuW(menu, MF_STRING, id, list[i].name.c_str());
        if (list[i].flags) on = id;
    }
    endGroup();
    return marked;
}

std::map<double, std::wstring> LoadChapters(IFilterGraph2* graph) {
    std::map<double, std::wstring> chapters;
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.Out()))) return chapters;
    ComPtr<IBaseFilter> filter;
    // Stops at the first filter that yielded a chapter; a filter whose markers could not be read
    // does not end the search.
    while (chapters.empty() && filters->Next(1, filter.Out(), nullptr) == S_OK) {
        auto seeking = filter.As<IAMExtendedSeeking>();
        long count = 0;
        if (!seeking || FAILED(seeking->get_MarkerCount(&count))) continue;
        const long n = std::min<long>(count, kMaxChapters);
        // Markers are numbered from 1. One whose time cannot be read is left out, but later ones
        // keep their own numbers.
        for (long i = 1; i <= n; ++i) {
            double seconds = 0;
            if (FAILED(seeking->GetMarkerTime(i, &seconds))) continue;
            LPWSTR name = nullptr;
            std::wstring text;
            if (seeking->GetMarkerName(i, &name) == S_OK && name) text = name;
            CoTaskMemFree(name);
            // A chapter without a title is named by its number, never shown as a blank line.
            if (text.empty()) {
                GetComponent<IZoMultiLanguage>()->FormatString(text, kUntitledChapterText,
                                                               L"Chapter %d", static_cast<int>(i));
                // Stands in when the language component returns no text, so the third untitled
                // marker is still "Chapter 3".
                if (text.empty()) text = L"Chapter " + std::to_wstring(i);
            }
            // When two markers share a start time, emplace keeps the first.
            chapters.emplace(seconds, text);
        }
    }
    return chapters;
}
