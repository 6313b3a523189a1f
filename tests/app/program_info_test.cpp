/*
 * Checks the product's fixed names, the two ways of comparing a version with the program's own
 * 1.0.3, and that the shared static object survives a registry it was put in. A result of 1 means
 * that the given version is newer, -1 that it is older.
 */
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"

#include <gtest/gtest.h>

TEST(ZoProgramInfo, NamesTheProduct) {
    ZoProgramInfo info(nullptr);
    EXPECT_STREQ(info.GetProductName(), L"Reelsmith");
    EXPECT_EQ(info.GetFullProductName(), L"Reelsmith");
    EXPECT_STREQ(info.GetProgramKey(), L"RS");
    EXPECT_STREQ(info.GetCompanyName(), L"Quorrin");
    EXPECT_STREQ(info.GetVersionText(), L"1.0.3");
}

TEST(ZoProgramInfo, ComparesVersions) {
    ZoProgramInfo info(nullptr);
    struct Case {
        int major, minor, build, expected;
    };
    // The first differing part decides: 0.9.9 is older though its minor and build are greater.
    for (const Case& c : {Case{1, 0, 3, 0}, Case{1, 0, 4, 1}, Case{2, 0, 0, 1}, Case{1, 0, 2, -1},
                          Case{0, 9, 9, -1}})
        EXPECT_EQ(info.CompareVersion(c.major, c.minor, c.build), c.expected)
            << c.major << "." << c.minor << "." << c.build;
}

TEST(ZoProgramInfo, ComparesVersionTexts) {
    ZoProgramInfo info(nullptr);
    struct Case {
        const wchar_t* text;
        int expected;
        bool readable;
    };
    // Two or three parts are read; 1.0 states no build and comes out older than 1.0.3. Since
    // unreadable texts also give 0, only the flag tells them from an equal version.
    const Case cases[] = {
        {L"1.0.3", 0, true}, {L"1.1", 1, true},      {L"1.0", -1, true},
        {L"2.0.0", 1, true}, {L"1.0.3.1", 0, false}, {L"1..3", 0, false},
        {L".0.3", 0, false}, {L"1.0.", 0, false},    {L"1.x.3", 0, false},
        {L"13", 0, false},   {L"", 0, false},        {L"99999999999.0.0", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the call must write it.
        bool readable = !c.readable;
        EXPECT_EQ(info.CompareVersionText(c.text, &readable), c.expected)
            << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(readable, c.readable);
    }
    EXPECT_EQ(info.CompareVersionText(L"1.1", nullptr), 1);
}

TEST(ZoProgramInfo, StaticObjectOutlivesTheRegistry) {
    auto info = GetStaticProgramInfo(nullptr);
    {
        ZoProgramMgr mgr;
        mgr.RegisterInstance("ZoProgramInfo", info, "");
        EXPECT_EQ(mgr.GetComponent("ZoProgramInfo", "GlobalUse").lock().get(),
                  static_cast<void*>(info.get()));
    }
    EXPECT_STREQ(GetStaticProgramInfo(nullptr)->GetProductName(), L"Reelsmith");
}
