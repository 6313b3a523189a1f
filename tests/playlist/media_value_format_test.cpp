/*
 * Checks the text forms of durations, sizes, bitrates, paths and creation times, and the setters
 * that write them into a PlaylistItemMeta. One setter fills several fields from a single value, so
 * the tests look at the fields one by one through Field. Rounding differs between them: whole
 * seconds and kbps round, while the form with milliseconds cuts the seconds. The last tests cover
 * number text, which must not change under a decimal-comma locale.
 */
#include "playlist/media_value_format.h"

#include "playlist/classic_number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>

namespace {

// The marker separates a field that was never set from one that holds empty text.
std::wstring Field(const PlaylistItemMeta& meta, MetaType code) {
    std::wstring text;
    return meta.Get(code, text) ? text : L"<absent>";
}

TEST(FormatDuration, MinutesAndSecondsWithHoursFromOneHourOn) {
    // Hours have at least two digits and simply grow: 360000 s is 100 h. 3725 s is 1 h (3600), 2
    // min (120) and 5 s.
    const std::pair<std::int64_t, const wchar_t*> cases[] = {
        {0, L"00:00"},       {59, L"00:59"},       {65, L"01:05"},         {3600, L"01:00:00"},
        {3725, L"01:02:05"}, {36000, L"10:00:00"}, {360000, L"100:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

TEST(FormatDuration, MillisecondsFollowTheTruncatedSeconds) {
    EXPECT_EQ(FormatDurationMs(65.25), L"01:05.250");
    EXPECT_EQ(FormatDurationMs(3725.0004), L"01:02:05.000");
    EXPECT_EQ(FormatDurationMs(59.6), L"00:59.600");
}

TEST(FormatFileSizeText, StepsOf1024FromA1000OfTheSmallerUnit) {
    // The unit changes at 1000 but the division is by 1024, so 1000 bytes give 0.98 KB. The unit
    // is chosen before rounding: 1023999 bytes are 999.999 KB, stay in KB and print as 1000.00. TB
    // is the last unit, so its number keeps growing.
    const std::pair<std::int64_t, const wchar_t*> cases[] = {
        {0, L"0 bytes"},
        {999, L"999 bytes"},
        {1000, L"0.98 KB"},
        {1536, L"1.50 KB"},
        {1023999, L"1000.00 KB"},
        {1048576, L"1.00 MB"},
        {1099511627776000, L"1000.00 TB"},
        {1125899906842624000, L"1024000.00 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSizeText(bytes), text) << bytes;
}

TEST(SetDurationMeta, WritesTheFourLengthFields) {
    struct Case {
        double seconds;
        const wchar_t* hhmmss;
        const wchar_t* withMs;
        const wchar_t* whole;
        const wchar_t* floating;
    };
    // 59.6 s rounds to 60 and gives 01:00, while the millisecond form keeps 00:59.600. 1234567.8
    // rounds to 1234568, which is 342 h, 56 min and 8 s; its float text has six significant
    // digits, hence 1.23457e+06.
    const Case cases[] = {
        {0, L"00:00", L"00:00.000", L"0", L"0"},
        {1.5, L"00:02", L"00:01.500", L"2", L"1.5"},
        {59.6, L"01:00", L"00:59.600", L"60", L"59.6"},
        {1234567.8, L"342:56:08", L"342:56:07.800", L"1234568", L"1.23457e+06"},
    };
    for (const Case& c : cases) {
        PlaylistItemMeta meta;
        SetDurationMeta(meta, c.seconds);
        EXPECT_EQ(Field(meta, MetaType::LengthHhmmss), c.hhmmss) << c.seconds;
        EXPECT_EQ(Field(meta, MetaType::LengthHhmmssxxx), c.withMs) << c.seconds;
        EXPECT_EQ(Field(meta, MetaType::LengthSeconds), c.whole) << c.seconds;
        EXPECT_EQ(Field(meta, MetaType::LengthSecondsFloat), c.floating) << c.seconds;
    }
}

TEST(SetDurationMeta, ValuesBeyondTheIntegerRangeDoNotOverflow) {
    // Converting such a double straight to an integer is undefined behaviour in C++.
    // TruncateToInt64 clamps to the limits and turns NaN into 0; for the setter only the number of
    // fields is checked.
    for (double seconds : {1e300, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        PlaylistItemMeta meta;
        SetDurationMeta(meta, seconds);
        EXPECT_EQ(meta.All().size(), 4u);
    }
    EXPECT_EQ(TruncateToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncateToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncateToInt64(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(SetBitrateMeta, RoundsTheWholeKbps) {
    PlaylistItemMeta meta;
    SetBitrateMeta(meta, 127.6);
    EXPECT_EQ(Field(meta, MetaType::Bitrate), L"128 kbps");
    EXPECT_EQ(Field(meta, MetaType::BitrateFloat), L"127.6");
}

TEST(SetFileSizeMeta, WritesBytesAndNaturalSize) {
    PlaylistItemMeta meta;
    SetFileSizeMeta(meta, 1536);
    EXPECT_EQ(Field(meta, MetaType::FileSizeBytes), L"1536");
    EXPECT_EQ(Field(meta, MetaType::FileSizeNatural), L"1.50 KB");
}

TEST(SetPathMeta, SplitsThePathIntoNameFields) {
    PlaylistItemMeta meta;
    SetPathMeta(meta, L"/v/clip.final.mp4");
    EXPECT_EQ(Field(meta, MetaType::Filename), L"clip.final");
    EXPECT_EQ(Field(meta, MetaType::FilenameExt), L"clip.final.mp4");
    EXPECT_EQ(Field(meta, MetaType::FilePath), L"/v/clip.final.mp4");
    EXPECT_EQ(Field(meta, MetaType::ItemPath), L"/v/clip.final.mp4");
    EXPECT_FALSE(meta.Has(MetaType::Subsong));

    PlaylistItemMeta hidden;
    // The only dot is the first character, so no text stands before it and the Filename field is
    // left out, not set to empty.
    SetPathMeta(hidden, L"/v/.profile");
    EXPECT_EQ(Field(hidden, MetaType::FilenameExt), L".profile");
    EXPECT_FALSE(hidden.Has(MetaType::Filename));

    PlaylistItemMeta none;
    SetPathMeta(none, L"");
    EXPECT_TRUE(none.empty());
}

TEST(SetPathMeta, CueTrackPathKeepsThePrefixOnlyInTheItemPath) {
    PlaylistItemMeta meta;
    // The track number is kept as text with its zero, 07. For a plain path GetSubsongText gives
    // 00, although SetPathMeta writes no Subsong field.
    const std::wstring cue = L"\\\\.\\CUE?07:/music/album.flac";
    SetPathMeta(meta, cue);
    EXPECT_EQ(Field(meta, MetaType::ItemPath), cue);
    EXPECT_EQ(Field(meta, MetaType::FilePath), L"/music/album.flac");
    EXPECT_EQ(Field(meta, MetaType::Subsong), L"07");
    EXPECT_EQ(GetSubsongText(L"/music/album.flac"), L"00");
}

TEST(SetCreationTimeMeta, KeepsTheRawValueAndAddsLocalDateAndTime) {
    PlaylistItemMeta meta;
    const std::uint64_t fileTime = 133000000000000000ull;  // in 2022
    SetCreationTimeMeta(meta, fileTime);
    EXPECT_EQ(Field(meta, MetaType::CreationTimeRaw), L"133000000000000000");
    ASSERT_TRUE(meta.Has(MetaType::WhenCreated));
    // The local texts depend on the time zone of the machine, so only the way the two parts are
    // joined is checked.
    EXPECT_EQ(Field(meta, MetaType::WhenCreated), Field(meta, MetaType::WhenCreatedDate) + L" " +
                                                      Field(meta, MetaType::WhenCreatedTime));
}

// Numbers in stored texts must not follow a locale that the user (or a toolkit) made global.
TEST(ClassicNumberText, StaysWithTheDecimalPointUnderADecimalCommaLocale) {
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* name : candidates)
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/setup.sh installs "
                        "locales-all)";
    }
    // A named locale set here changes the C library's locale too. It holds for the whole process
    // and must be put back at the end; a failing ASSERT below would return before that, an EXPECT
    // does not.
    std::locale previous = std::locale::global(std::locale(chosen));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale does not use a decimal comma";

    PlaylistItemMeta meta;
    SetDurationMeta(meta, 1.5);
    SetBitrateMeta(meta, 127.6);
    SetFileSizeMeta(meta, 1536);
    EXPECT_EQ(Field(meta, MetaType::LengthSecondsFloat), L"1.5");
    EXPECT_EQ(Field(meta, MetaType::BitrateFloat), L"127.6");
    EXPECT_EQ(Field(meta, MetaType::FileSizeNatural), L"1.50 KB");
    EXPECT_EQ(Field(meta, MetaType::FileSizeBytes), L"1536");
    EXPECT_EQ(TextToDouble("1.5"), 1.5);
    EXPECT_EQ(TextToDouble("1.23457e+06"), 1234570.0);
    EXPECT_EQ(TextToInt64("1234567"), 1234567);

    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

TEST(ClassicNumberText, ReadsTheLeadingNumberOrZero) {
    EXPECT_EQ(TextToDouble("2.5 s"), 2.5);
    // Zero also stands for no number, so a caller cannot tell this text from a stored 0.
    EXPECT_EQ(TextToDouble("abc"), 0.0);
    EXPECT_EQ(TextToInt64("-42x"), -42);
    EXPECT_EQ(TextToInt64(""), 0);
}

}  // namespace
