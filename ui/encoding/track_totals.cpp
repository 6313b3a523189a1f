/*
 * Reads track durations, formats them for the status line and keeps a running sum by item id, so
 * that a replaced or removed track takes out exactly the figure it put in.
 */
#include "ui/encoding/track_totals.h"

#include "playlist/media_value_format.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>

double TrackTotals::Seconds(const PlaylistItemPtr& item) {
    std::wstring text;
    if (!item || !item->GetMeta(MetaType::LengthSecondsFloat, text)) return 0;
    wchar_t* end = nullptr;
    const double seconds = std::wcstod(text.c_str(), &end);
    // Text without a leading number leaves end at the start; that, infinity, NaN and negative
    // values count as 0 and cannot spoil the sum.
    return end != text.c_str() && std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double TrackTotals::SumSeconds(const std::vector<PlaylistItemPtr>& items) {
    double total = 0;
    for (const PlaylistItemPtr& item : items) total += Seconds(item);
    return total;
}

std::wstring TrackTotals::FormatTotal(double seconds) {
    // Adding 0.5 before the cut rounds to the nearest second: 59.6 becomes 60, 59.4 stays 59.
    return FormatDuration(static_cast<std::int64_t>(seconds + 0.5));
}

std::wstring TrackTotals::JoinStatus(const std::vector<std::wstring>& parts) {
    std::wstring line;
    for (const std::wstring& part : parts) {
        if (part.empty()) continue;
        if (!line.empty()) line += L"    ";
        line += part;
    }
    return line;
}

void DurationTotal::Set(PlaylistItemId id, const PlaylistItemPtr& item) {
    const double seconds = TrackTotals::Seconds(item);
    // try_emplace leaves an existing entry alone, so its old figure can be taken off first: a sum
    // of 200 with 120 replaced by 90 gives 170.
    auto [at, added] = counted_.try_emplace(id, seconds);
    if (!added) {
        seconds_ -= at->second;
        at->second = seconds;
    }
    seconds_ += seconds;
}

void DurationTotal::Remove(PlaylistItemId id) {
    auto at = counted_.find(id);
    if (at == counted_.end()) return;
    seconds_ -= at->second;
    counted_.erase(at);
    // What the additions and subtractions left over in the last bits goes with the last track.
    if (counted_.empty()) seconds_ = 0;
}

void DurationTotal::Clear() {
    counted_.clear();
    seconds_ = 0;
}
