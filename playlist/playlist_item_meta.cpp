/*
 * Keeps an item's fields in two stores: an array of texts written as given, sorted by code, and a
 * few raw values whose texts are made on request. A lookup asks the array first and then Make, so
 * a written text hides the made one until the value's setter erases it through Take. ForEach
 * merges both stores in code order, and All is built on that walk. The searches are binary, so a
 * change to the array has to keep it sorted with one entry per code.
 */
#include "playlist/playlist_item_meta.h"

#include "app/path_utils.h"
#include "playlist/classic_number_text.h"
#include "playlist/media_value_format.h"

#include <algorithm>

namespace {

// The codes made from each value, in order and without a gap: setting the value clears the range.
constexpr MetaType kPathCodes[] = {MetaType::Filename, MetaType::FilenameExt, MetaType::FilePath,
                                   MetaType::ItemPath, MetaType::Subsong};
// ForEach finds the made fields through these tables alone. A code that Make handles but no table
// lists would answer Get and still be missing from All and from saved files.
constexpr MetaType kDurationCodes[] = {MetaType::LengthHhmmss, MetaType::LengthHhmmssxxx,
                                       MetaType::LengthSeconds, MetaType::LengthSecondsFloat};
constexpr MetaType kFileSizeCodes[] = {MetaType::FileSizeBytes, MetaType::FileSizeNatural};
constexpr MetaType kBitrateCodes[] = {MetaType::Bitrate, MetaType::BitrateFloat};
constexpr MetaType kCreationTimeCodes[] = {MetaType::CreationTimeRaw, MetaType::WhenCreated,
                                           MetaType::WhenCreatedDate, MetaType::WhenCreatedTime};

bool ByCode(const std::pair<MetaType, std::wstring>& field, MetaType code) {
    return field.first < code;
}

// Adds half a second before the cut: 59.5 becomes 60, while 59.4 becomes 59.9 and is cut to 59.
std::int64_t RoundedSeconds(double seconds) { return TruncateToInt64(seconds + 0.5); }

}  // namespace

// The pointer leads into written_, so a later Set or value setter may invalidate it. Null means
// only that no text was written; the field may still be made from a value.
const std::wstring* PlaylistItemMeta::FindWritten(MetaType code) const {
    auto it = std::lower_bound(written_.begin(), written_.end(), code, ByCode);
    return it != written_.end() && it->first == code ? &it->second : nullptr;
}

bool PlaylistItemMeta::Get(MetaType code, std::wstring& text) const {
    if (const std::wstring* written = FindWritten(code)) {
        text = *written;
        return true;
    }
    return Make(code, text);
}

// Whether a made field is present shows only once its text is made, so this costs as much as Get.
bool PlaylistItemMeta::Has(MetaType code) const {
    std::wstring text;
    return Get(code, text);
}

void PlaylistItemMeta::Set(MetaType code, std::wstring text) {
    // The search gives either the field itself or the place where inserting keeps the array
    // sorted. The value behind a made field is not touched, so its sibling fields go on being made
    // from it.
    auto it = std::lower_bound(written_.begin(), written_.end(), code, ByCode);
    if (it != written_.end() && it->first == code) it->second = std::move(text);
    else written_.emplace(it, code, std::move(text));
}

// A set value counts here even when the texts made from it would come out empty.
bool PlaylistItemMeta::empty() const { return written_.empty() && values_ == 0; }

void PlaylistItemMeta::EraseWritten(MetaType first, MetaType last) {
    auto from = std::lower_bound(written_.begin(), written_.end(), first, ByCode);
    // upper_bound hands over the searched code first, the reverse of lower_bound, so ByCode cannot
    // serve here. The erased range includes last itself.
    auto to = std::upper_bound(written_.begin(), written_.end(), last,
                               [](MetaType code, const auto& field) { return code < field.first; });
    written_.erase(from, to);
}

// An empty path makes no field at all.
void PlaylistItemMeta::SetPath(const std::wstring& path) {
    // An empty path is ignored, so a path set earlier and the texts written over its fields stay
    // in force.
    if (!path.empty()) Take(kPath, kPathCodes, path_, path);
}

void PlaylistItemMeta::SetDuration(double seconds) {
    // A duration of 0 still counts as set, because the bit in values_ and not the number tells
    // whether one is known.
    Take(kDuration, kDurationCodes, duration_, seconds);
}

void PlaylistItemMeta::SetFileSize(std::int64_t bytes) {
    Take(kFileSize, kFileSizeCodes, fileSize_, bytes);
}

void PlaylistItemMeta::SetBitrate(double kbps) { Take(kBitrate, kBitrateCodes, bitrate_, kbps); }

void PlaylistItemMeta::SetCreationTime(std::uint64_t fileTime) {
    Take(kCreationTime, kCreationTimeCodes, creationTime_, fileTime);
}

bool PlaylistItemMeta::Make(MetaType code, std::wstring& text) const {
    std::wstring made;
    switch (code) {
    case MetaType::Filename:
    case MetaType::FilenameExt:
    case MetaType::FilePath:
    case MetaType::ItemPath:
    case MetaType::Subsong: {
        if (!(values_ & kPath)) return false;
        // ItemPath gives path_ whole, while the file path and names come from the path without its
        // cue-track prefix. A branch that leaves made empty, such as Subsong for a path that is no
        // cue track, ends as an absent field at the check below.
        const std::wstring filePath = StripCueTrackPrefix(path_);
        if (code == MetaType::ItemPath) made = path_;
        else if (code == MetaType::FilePath) made = filePath;
        else if (code == MetaType::Subsong)
            made = IsCueTrackPath(path_) ? GetSubsongText(path_) : std::wstring();
        else if (!GetFileName(filePath).empty())
            made = code == MetaType::Filename ? GetFileTitle(filePath) : GetFileName(filePath);
        break;
    }
    case MetaType::LengthHhmmss:
    case MetaType::LengthHhmmssxxx:
    case MetaType::LengthSeconds:
    case MetaType::LengthSecondsFloat:
        if (!(values_ & kDuration)) return false;
        // LengthHhmmss and LengthSeconds share one rounding so that they agree: 59.5 gives 60
        // seconds in both. The other two forms take the unrounded value.
        if (code == MetaType::LengthHhmmss) made = FormatDuration(RoundedSeconds(duration_));
        else if (code == MetaType::LengthHhmmssxxx) made = FormatDurationMs(duration_);
        else if (code == MetaType::LengthSeconds) made = std::to_wstring(RoundedSeconds(duration_));
        else made = DoubleToText(duration_);
        break;
    case MetaType::FileSizeBytes:
    case MetaType::FileSizeNatural:
        if (!(values_ & kFileSize)) return false;
        made = code == MetaType::FileSizeBytes ? std::to_wstring(fileSize_)
                                               : FormatFileSizeText(fileSize_);
        break;
    case MetaType::Bitrate:
    case MetaType::BitrateFloat:
        if (!(values_ & kBitrate)) return false;
        made = code == MetaType::Bitrate ? FormatBitrateText(bitrate_) : DoubleToText(bitrate_);
        break;
    case MetaType::CreationTimeRaw:
    case MetaType::WhenCreated:
    case MetaType::WhenCreatedDate:
    case MetaType::WhenCreatedTime: {
        if (!(values_ & kCreationTime)) return false;
        // The raw number is answered before the conversion, so it stays available for a time that
        // FormatCreationTime cannot turn into a date.
        if (code == MetaType::CreationTimeRaw) {
            made = std::to_wstring(creationTime_);
            break;
        }
        std::wstring date;
        std::wstring time;
        if (!FormatCreationTime(creationTime_, date, time)) return false;
        made = code == MetaType::WhenCreatedDate   ? date
               : code == MetaType::WhenCreatedTime ? time
                                                   : date + L" " + time;
        break;
    }
    default: return false;
    }
    if (made.empty()) return false;
    // The caller's text is assigned only on success and keeps its old content after a false
    // result.
    text = std::move(made);
    return true;
}

void PlaylistItemMeta::ForEach(
    const std::function<bool(MetaType)>& wanted,
    const std::function<void(MetaType, const std::wstring&)>& visit) const {
    // The codes of the set values that no written text stands in for, in order.
    std::vector<MetaType> made;
    auto add = [&](Value value, const auto& codes) {
        if (!(values_ & value)) return;
        for (MetaType code : codes)
            if (!FindWritten(code)) made.push_back(code);
    };
    // These calls follow the order of the codes. The made list is never sorted afterwards, and the
    // merge below needs both sequences ascending.
    add(kDuration, kDurationCodes);
    add(kPath, kPathCodes);
    add(kFileSize, kFileSizeCodes);
    add(kBitrate, kBitrateCodes);
    add(kCreationTime, kCreationTimeCodes);

    // The iterators point into written_, so neither callback may change this item during the walk.
    auto written = written_.begin();
    auto next = made.begin();
    std::wstring text;
    while (written != written_.end() || next != made.end()) {
        // Takes the lower code of the two sequences. They share none, since add skipped the
        // written codes: written 3 and 9 with made 5 and 6 are visited as 3, 5, 6, 9.
        if (next == made.end() || (written != written_.end() && written->first < *next)) {
            if (wanted(written->first)) visit(written->first, written->second);
            ++written;
            continue;
        }
        // One buffer serves all made texts, so visit has to copy what it wants to keep.
        if (wanted(*next) && Make(*next, text)) visit(*next, text);
        ++next;
    }
}

std::map<MetaType, std::wstring> PlaylistItemMeta::All() const {
    std::map<MetaType, std::wstring> all;
    ForEach([](MetaType) { return true; },
            [&all](MetaType code, const std::wstring& text) { all.emplace(code, text); });
    return all;
}
