/*
 * Runs ParseVideoSizeText over a table of texts and checks, for each row, the returned flag and
 * what both output numbers hold afterwards.
 */
#include "ui/encoding/video_size_text.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoSizeTextTest, OnlyCompletePairsAreRead) {
    struct Case {
        const wchar_t* text;
        bool read;
        int first;
        int second;
    };
    const Case cases[] = {
        {L"720 x 576", true, 720, 576}, {L"720x576", true, 720, 576},
        {L"720:576", true, 720, 576},   {L" 16 : 9 ", true, 16, 9},
        {L"640x4", true, 640, 4},  // a complete pair on the way to 640x480
        {L"Auto", true, 0, 0},          {L"auto", false, 0, 0},
        {L"192", false, 0, 0},  // digits alone are not a pair
        {L"7205576", false, 0, 0},      {L"720 576", false, 0, 0},
        {L"720x", false, 0, 0},         {L"0x576", false, 0, 0},
        {L"100000x576", false, 0, 0},   {L"99999x00001", true, 99999, 1},
        {L"720-576", false, 0, 0},      {L"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects -7, so it shows whether an output was written: "720x" must return false
        // and leave both at -7, while "Auto" must return true and replace both with 0.
        int first = -7;
        int second = -7;
        bool read = ParseVideoSizeText(c.text, first, second);
        EXPECT_EQ(read, c.read) << "'" << testing::PrintToString(std::wstring(c.text)) << "'";
        EXPECT_EQ(first, c.read ? c.first : -7) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(second, c.read ? c.second : -7) << testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
