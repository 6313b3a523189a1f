#include "ui/encoding/track_totals.h"

#include "playlist/media_value_format.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>

double TrackTotals::SumSeconds(const std::vector<PlaylistItemPtr>& items) {
    double total = 0;
    for (const PlaylistItemPtr& item : items) {
        if (!item) continue;
        std::wstring text;
        if (!item->GetMeta(MetaType::LengthSecondsFloat, text)) continue;
        wchar_t* end = nullptr;
        double seconds = std::wcstod(text.c_str(), &end);
        if (end != text.c_str() && std::isfinite(seconds) && seconds > 0) total += seconds;
    }
    return total;
}

std::wstring TrackTotals::FormatTotal(double seconds) {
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
