/*
 * Turns patterns such as "<Artist> - <Title>" into text, either filled with the values of a
 * playlist item or put into words with translated tag descriptions. A fixed catalogue of tags is
 * loaded into rows, and two indexes lead to a row by its code or by its tag text. The public
 * methods first call BuildTagTable(false), so the rows exist before a lookup. ExpandPattern then
 * resolves bracketed sections from the inside out, one ExpandSection call each, and ends with a
 * call over the whole text.
 */
#include "playlist/zo_playlist_item_meta.h"

#include "app/i_zo_multi_language.h"
#include "app/language_text.h"
#include "playlist/playlist_item.h"

#include <algorithm>
#include <regex>
#include <utility>

namespace {

// Names this class to ComponentAccessor and is also the key under which its "ArtistId" parameter
// is read.
constexpr char kUseKey[] = "ZoPlaylistItemMeta";

// The code doubles as the MetaType asked of an item, so it is tied to that enumeration. The tag
// keeps its angle brackets because lookups compare the whole text.
struct TagDefinition {
    int code;
    const wchar_t* tag;
    UINT textId;
    const wchar_t* english;
};

// The codes have gaps (4 is followed by 6, and 12 by 1001), so a row is reached through byCode_
// and never by using the code as an index. Codes and tags must stay unique, as emplace keeps the
// first row of a repeated key.
constexpr TagDefinition kTags[] = {
    {0, L"<Title>", 11501, L"Title"},
    {1, L"<Artist>", 11502, L"Artist"},
    {2, L"<Album Artist>", 11503, L"Album Artist"},
    {3, L"<Album>", 11504, L"Album"},
    {4, L"<Track Artist>", 11505, L"Track Artist"},
    {6, L"<Composer>", 11506, L"Composer"},
    {7, L"<Genre>", 11507, L"Genre"},
    {8, L"<Track Number>", 11508, L"Track Number"},
    {9, L"<Total Tracks>", 11509, L"Total Tracks"},
    {10, L"<Disc Number>", 11510, L"Disc Number"},
    {11, L"<Total Discs>", 11511, L"Total Discs"},
    {12, L"<Date>", 11512, L"Date"},
    {1001, L"<Channels>", 11513, L"Channels Count"},
    {1002, L"<Bits per Sample>", 11514, L"Bits per Sample at Decoding"},
    {1003, L"<Sample Rate>", 11515, L"Source Sample Rate"},
    {1021, L"<Bitrate>", 11516, L"Bitrate, in kbps"},
    {1022, L"<Bitrate Float>", 11517, L"Bitrate (float)"},
    {1009, L"<Length hhmmss>", 11518, L"Length"},
    {1010, L"<Length hhmmssxxx>", 11519, L"Length with milliseconds"},
    {1011, L"<Length Seconds>", 11520, L"Length, seconds count"},
    {1012, L"<Length Seconds Float>", 11521, L"Length, seconds count (float)"},
    {1013, L"<Length Samples>", 11522, L"Samples Count"},
    {1004, L"<Codec>", 11523, L"Codec Name"},
    {1005, L"<Encoding>", 11524, L"Encoding Type"},
    {1006, L"<Tag Type>", 11525, L"Tags Types"},
    {1007, L"<Encoded by>", 11526, L"Encoded by"},
    {1008, L"<Encoder>", 11527, L"Encoder"},
    {1014, L"<Filename>", 11528, L"Filename"},
    {1015, L"<Filename Ext>", 11529, L"Filename with Extension"},
    {1018, L"<Subsong>", 11530, L"Sub-song Index in Multi-track File / Cue Sheet"},
    {1019, L"<File Size Bytes>", 11531, L"File Size in Bytes"},
    {1020, L"<File Size Natural>", 11532, L"File Size"},
    {1024, L"<When Created>", 11533, L"Creation Date and Time"},
    {1025, L"<When Created Date>", 11534, L"Creation Date"},
    {1026, L"<When Created Time>", 11535, L"Creation Time"},
};

// Each pass resolves one bracketed section, so this limits how many a pattern can have resolved
// and makes sure that the loop ends.
constexpr int kMaxOptionalPasses = 99;

// "1:02:03.456" -> "1h02m03s456ms", so that no colon reaches a file name; other forms give empty.
std::wstring RewriteLength(const std::wstring& value) {
    // Only minutes and seconds are required: "3:05" leaves groups 1 and 4 unmatched and becomes
    // "3m05s".
    static const std::wregex length(LR"((?:(\d+):)?(\d+):(\d+)(?:\.(\d+))?)");
    static const wchar_t* const units[] = {L"h", L"m", L"s", L"ms"};
    std::wsmatch match;
    if (!std::regex_match(value, match, length)) return {};
    std::wstring result;
    for (size_t group = 1; group <= 4; ++group) {
        if (match[group].matched && match[group].length() > 0)
            result += match[group].str() + units[group - 1];
    }
    return result;
}

// The search goes on behind the inserted text, so a value that contains its own tag is not
// replaced again without end. The text searched for must not be empty.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    for (size_t at = text.find(what); at != std::wstring::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

ZoPlaylistItemMeta::ZoPlaylistItemMeta(IZoQueryInterface* registry) : registry_(registry) {}

ZoPlaylistItemMeta::~ZoPlaylistItemMeta() = default;

// Keeps a filled table while its language is unchanged, or when the language component it came
// from is gone. Otherwise all rows are made anew, which invalidates pointers from FindByTag.
void ZoPlaylistItemMeta::BuildTagTable(bool rebuild) {
    if (!rows_.empty() && !rebuild) {
        auto current = language_.lock();
        if (!current || SameLanguage(current->GetCurrentLanguage(), builtFor_)) return;
    }
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    // Connected on the first build only; a rebuild started by the signal itself must not add a
    // second slot.
    if (rows_.empty() && !languageReloaded_.connected()) {
        languageReloaded_ = language->ConnectLanguageReloaded([this] { BuildTagTable(true); });
    }
    language_ = language;
    builtFor_ = language->GetCurrentLanguage();
    rows_.clear();
    byCode_.clear();
    byTag_.clear();
    // A nonzero "ArtistId" replaces the text id of code 1 alone, so only its description changes,
    // not its tag.
    int artistId = registry_ ? registry_->GetInitParam(kUseKey)->GetInt("ArtistId", 0) : 0;
    for (const TagDefinition& definition : kTags) {
        UINT id = definition.textId;
        if (definition.code == 1 && artistId != 0) id = static_cast<UINT>(artistId);
        // The size before push_back is the index the new row will get, so both indexes are filled
        // first.
        byCode_.emplace(definition.code, rows_.size());
        byTag_.emplace(definition.tag, rows_.size());
        rows_.push_back(
            {definition.code, definition.tag, LoadText(*language, id, definition.english)});
    }
}

// The match is exact, brackets and case included: "<title>" does not find "<Title>".
const ZoPlaylistItemMeta::TagRow* ZoPlaylistItemMeta::FindByTag(const std::wstring& tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? nullptr : &rows_[it->second];
}

// On an unknown code both outputs keep their old values; tag may be null when only the description
// is wanted.
bool ZoPlaylistItemMeta::GetTagInfo(int code, std::wstring& description, std::wstring* tag) {
    BuildTagTable(false);
    auto it = byCode_.find(code);
    if (it == byCode_.end()) return false;
    description = rows_[it->second].description;
    if (tag) *tag = rows_[it->second].tag;
    return true;
}

bool ZoPlaylistItemMeta::FindTagCode(const std::wstring& tag, int& code) {
    BuildTagTable(false);
    const TagRow* row = FindByTag(tag);
    if (!row) return false;
    code = row->code;
    return true;
}

// For "<Artist> - <Title>[ (<Date>)]" and an item without a date, the first pass drops the section
// and leaves "<Artist> - <Title>", which the last call fills.
bool ZoPlaylistItemMeta::ExpandPattern(const std::wstring& pattern,
                                       const std::shared_ptr<PlaylistItem>& item,
                                       std::wstring& out) {
    BuildTagTable(false);
    // The inner text may not contain an opening bracket, so the innermost section of a nest
    // matches first.
    static const std::wregex section(LR"(\[([^\[]*?)\])");
    const PlaylistItem none;
    // A null item is read as a default-made one, so ExpandSection needs no null test.
    const PlaylistItem& source = item ? *item : none;
    out = pattern;
    for (int pass = 0; pass < kMaxOptionalPasses; ++pass) {
        std::wsmatch match;
        if (!std::regex_search(out, match, section)) break;
        ExpandSection(out, static_cast<size_t>(match.position(1)),
                      static_cast<size_t>(match.length(1)),
                      /*optional=*/true, source);
    }
    ExpandSection(out, 0, out.size(), /*optional=*/false, source);
    return true;
}

// Replaces one stretch of out. An optional section survives only if one of its own tags has a
// value: in "[<Album>[ - <Date>]]" with date 1999 and no album, the first pass gives "[<Album> -
// 1999]", and the second drops it all, as 1999 is plain text by then.
void ZoPlaylistItemMeta::ExpandSection(std::wstring& out, size_t innerBegin, size_t innerLength,
                                       bool optional, const PlaylistItem& item) const {
    static const std::wregex tagPattern(LR"((<.+?>))");
    static const std::wregex anyAngled(LR"(<.*?>)");
    std::wstring text = out.substr(innerBegin, innerLength);

    std::vector<std::pair<std::wstring, std::wstring>> filled;
    std::vector<std::wstring> seen;
    for (std::wsregex_iterator it(text.begin(), text.end(), tagPattern), end; it != end; ++it) {
        std::wstring tag = it->str(1);
        // One lookup per distinct tag is enough, since ReplaceAll fills each of its occurrences.
        if (std::find(seen.begin(), seen.end(), tag) != seen.end()) continue;
        seen.push_back(tag);
        const TagRow* row = FindByTag(tag);
        if (!row) continue;
        std::wstring value;
        if (!item.GetFirstMeta(static_cast<MetaType>(row->code), value)) continue;
        if ((row->code == 1009 || row->code == 1010) && !value.empty())
            value = RewriteLength(value);
        if (!value.empty()) filled.emplace_back(tag, value);
    }

    // Widens the cut by one character on either side, so that the brackets go along with the
    // section.
    size_t bracket = optional ? 1 : 0;
    std::wstring prefix = out.substr(0, innerBegin - bracket);
    std::wstring suffix = out.substr(std::min(out.size(), innerBegin + innerLength + bracket));
    if (!filled.empty()) {
        for (const auto& [tag, value] : filled) ReplaceAll(text, tag, value);
    } else if (optional) {
        text.clear();
    }
    // Removes tags that are unknown or got no value, so none is left standing in the result.
    text = std::regex_replace(text, anyAngled, L"");
    out = prefix + text + suffix;
}

// The tags become their descriptions and unknown ones vanish; with English texts "[<Artist> -
// ]<Title>" gives "Artist - Title". Here optional sections are always kept, as there is no item to
// test them against.
bool ZoPlaylistItemMeta::DescribePattern(const std::wstring& pattern, std::wstring& out) {
    BuildTagTable(false);
    static const std::wregex tagPattern(LR"((<.+?>))");
    static const std::wregex brackets(LR"([\[\]])");
    // One scan over the pattern: a description that itself holds angle brackets (a translation,
    // say) is never taken for a tag again.
    std::wstring described;
    auto last = pattern.begin();
    for (std::wsregex_iterator it(pattern.begin(), pattern.end(), tagPattern), end; it != end;
         ++it) {
        // Copies the plain text between two tags; positions count from the start of the pattern,
        // not from the previous match.
        described.append(last, pattern.begin() + it->position(0));
        if (const TagRow* row = FindByTag(it->str(1))) described += row->description;
        last = pattern.begin() + it->position(0) + it->length(0);
    }
    described.append(last, pattern.end());
    out = std::regex_replace(described, brackets, L"");
    return true;
}
