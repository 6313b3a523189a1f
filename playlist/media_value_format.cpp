/*
 * Turns media values into display texts and hands source values to an item's fields. Numbers are
 * written without regard to the process locale; only dates and times follow the user's
 * environment. The setters at the end pass the raw value to PlaylistItemMeta and call none of the
 * formatters here.
 */
#include "playlist/media_value_format.h"

#include "app/path_utils.h"
#include "playlist/classic_number_text.h"

#include <charconv>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// Decimal, zero-padded to at least width digits.
void AppendPadded(std::wstring& out, std::int64_t value, size_t width) {
    std::wstring digits = std::to_wstring(value);
    // A negative value is not padded, as the zeros would land in front of its minus sign.
    if (value >= 0 && digits.size() < width) out.append(width - digits.size(), L'0');
    out += digits;
}

// printf's "%.*f" in the "C" locale, whatever the process locale is.
std::wstring FixedText(double value, int precision) {
    // Room for the largest double, which has 309 digits before the point.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                precision);
    if (result.ec != std::errc()) return {};
    return std::wstring(buffer, result.ptr);
}

// The user's formats for dates and times; the classic ones when the environment names a locale
// that does not exist. One stream per thread: making and imbuing one per call is the slow part.
std::wstring FormatLocalTime(const std::tm& time, const wchar_t* format) {
    thread_local std::wostringstream out = [] {
        std::wostringstream stream;
        try {
            stream.imbue(std::locale(""));
        } catch (const std::exception&) {
            stream.imbue(std::locale::classic());
        }
        return stream;
    }();
    // The stream outlives the call, so both the old text and the error state must go: a failure
    // left over would make the next output write nothing.
    out.str(std::wstring());
    out.clear();
    out << std::put_time(&time, format);
    return out.str();
}

}  // namespace

std::wstring FormatDuration(std::int64_t seconds) {
    std::wstring out;
    std::int64_t hours = seconds / 3600;
    if (hours != 0) {
        AppendPadded(out, hours, 2);
        out += L':';
    }
    // The remainder leaves out the minutes already counted as hours: 3725 seconds are 62 minutes,
    // which gives 2 and the text 01:02:05.
    AppendPadded(out, (seconds / 60) % 60, 2);
    out += L':';
    AppendPadded(out, seconds % 60, 2);
    return out;
}

std::wstring FormatDurationMs(double seconds) {
    std::int64_t whole = TruncateToInt64(seconds);
    std::int64_t ms = TruncateToInt64((seconds - static_cast<double>(whole)) * 1000.0 + 0.5);
    std::wstring out = FormatDuration(whole);
    out += L'.';
    AppendPadded(out, ms, 3);
    return out;
}

std::wstring FormatFileSizeText(std::int64_t bytes) {
    static const wchar_t* const kUnits[] = {L" bytes", L" KB", L" MB", L" GB", L" TB"};
    double x = static_cast<double>(bytes);
    int unit = 0;
    // 1500000 bytes become 1464.84, still 1000 or more, then 1.43 MB. TB is the last unit, so
    // larger sizes just grow in it; a negative size stays in bytes.
    while (x >= 1000.0 && unit < 4) {
        x /= 1024.0;
        ++unit;
    }
    return FixedText(x, unit == 0 ? 0 : 2) + kUnits[unit];
}

std::wstring GetSubsongText(const std::wstring& path) {
    // The path check has to come first, since substr throws when the path is shorter than 8
    // characters.
    return IsCueTrackPath(path) ? path.substr(8, 2) : L"00";
}

std::wstring FormatBitrateText(double kbps) {
    return std::to_wstring(TruncateToInt64(kbps + 0.5)) + L" kbps";
}

bool FormatCreationTime(std::uint64_t fileTime, std::wstring& date, std::wstring& time) {
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    // Dividing before the cast makes any 64-bit count fit a signed value, so times before 1970
    // come out negative instead of wrapping.
    std::time_t unixTime = static_cast<std::time_t>(
        static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970);
    std::tm local{};
    // The re-entrant form, because localtime shares one result between threads.
    if (!localtime_r(&unixTime, &local)) return false;
    date = FormatLocalTime(local, L"%x");
    time = FormatLocalTime(local, L"%X");
    return !date.empty() && !time.empty();
}

void SetPathMeta(PlaylistItemMeta& meta, const std::wstring& path) { meta.SetPath(path); }

void SetDurationMeta(PlaylistItemMeta& meta, double seconds) { meta.SetDuration(seconds); }

void SetFileSizeMeta(PlaylistItemMeta& meta, std::int64_t bytes) { meta.SetFileSize(bytes); }

void SetBitrateMeta(PlaylistItemMeta& meta, double kbps) { meta.SetBitrate(kbps); }

void SetCreationTimeMeta(PlaylistItemMeta& meta, std::uint64_t fileTime) {
    meta.SetCreationTime(fileTime);
}
