/*
 * Checks conversions between wide strings and byte strings, in UTF-8 or a single-byte code page,
 * against fixed literals. The UTF-8 tests go to wide text and back and compare bytes, so that even
 * malformed input must survive; the code page test compares single conversions with written-out
 * results.
 */
#include "app/text_convert.h"

#include <gtest/gtest.h>

TEST(TextConvert, Utf8RoundTrips) {
    const std::string cases[] = {"",
                                 "plain",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "\xE6\x97\xA5\xE6\x9C\xAC",
                                 "\xF0\x9F\x8E\xAC clip",
                                 "keeps \xEF\xBF\xBD replacement"};
    for (const std::string& s : cases) EXPECT_EQ(WideToUtf8(Utf8ToWide(s)), s);
    EXPECT_EQ(Utf8ToWide("Gr\xC3\xBC\xC3\x9F"
                         "e"),
              L"Gr\u00FC\u00DFe");
    // One element for a code point above U+FFFF needs a wchar_t wider than 16 bits; as a surrogate
    // pair it would take two.
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x8E\xAC"), std::wstring(1, static_cast<wchar_t>(0x1F3AC)));
}

// In the path, "/videos/caf" takes 11 places and the bad byte one more, so substr(12) starts at
// the extension.
TEST(TextConvert, InvalidUtf8IsNeverCutAndRoundTripsToTheSameBytes) {
    const std::string cases[] = {
        "/videos/caf\xE9.mkv",  // Latin-1 byte
        "a\x80"
        "b",                   // stray continuation byte
        "\xC3",                // truncated sequence at the end
        "\xC0\xAF",            // overlong "/"
        "\xED\xA0\x80",        // encoded surrogate
        "x\xF4\x90\x80\x80y",  // above U+10FFFF
    };
    for (const std::string& s : cases) {
        std::wstring wide = Utf8ToWide(s);
        EXPECT_GE(wide.size(), 1u);
        EXPECT_EQ(WideToUtf8(wide), s);
    }
    // The text after the invalid byte is kept.
    EXPECT_EQ(Utf8ToWide("/videos/caf\xE9.mkv").substr(12), L".mkv");
}

TEST(TextConvert, SingleByteCodePages) {
    EXPECT_EQ(MultiByteToWide("caf\xE9", 28591), L"caf\u00E9");
    EXPECT_EQ(WideToMultiByte(L"caf\u00E9", 28591), "caf\xE9");
    EXPECT_EQ(WideToMultiByte(L"a\u65E5b", 28591), "a b");  // missing letter becomes a blank
    EXPECT_EQ(MultiByteToWide("\x80", 1252), L"\u20AC");
    EXPECT_EQ(WideToMultiByte(L"x\u20AC", kCodePageUtf8), "x\xE2\x82\xAC");
    EXPECT_EQ(MultiByteToWide("", 1252), L"");
}
