/*
 * Checks the defaults of the output destination, how it reads bad stored values, and which changes
 * it stores and announces. Each test has its own in-memory registry. Where a test must see what
 * was stored, it constructs a second EncodingDestination on the same registry, which reads what
 * the first one left.
 */
#include "playlist/encoding_destination.h"

#include "app/i_zo_program_settings.h"
#include "platform/known_folders.h"
#include "tests/playlist/encoding_environment.h"

#include <gtest/gtest.h>

namespace {

TEST(Destination, StartsWithTheDefaultsOfANewInstallation) {
    test::EncodingEnvironment env;
    {
        EncodingDestination destination(&env.registry);
        EXPECT_EQ(destination.GetIfExist(), DestinationSkip);
        EXPECT_EQ(destination.GetFolderType(), DestinationSpecificFolder);
        std::wstring music;
        ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Music, 0, nullptr, music), S_OK);
        EXPECT_EQ(destination.GetFolder(), music + L"/");
    }
    // Set once the first object is gone, so only the next one reads it. The missing slash at the
    // end is added.
    env.registry.GetInitParam("ZoEncodingDestination")->SetString("DefaultFolder", L"/videos");
    EncodingDestination destination(&env.registry);
    EXPECT_EQ(destination.GetFolder(), L"/videos/");
}

TEST(Destination, ReadsOutOfRangeValuesAsTheDefaults) {
    test::EncodingEnvironment env;
    auto settings = env.Get<IZoProgramSettings>();
    // One value above the known choices and one below them try both ends of the range check.
    settings->WriteInt(L"Destination\\IfExist", 7);
    settings->WriteInt(L"Destination\\Type", -1);
    EncodingDestination destination(&env.registry);
    EXPECT_EQ(destination.GetIfExist(), DestinationSkip);
    EXPECT_EQ(destination.GetFolderType(), DestinationSpecificFolder);
}

TEST(Destination, StoresAndAnnouncesOnlyValidChanges) {
    test::EncodingEnvironment env;
    int announced = 0;
    {
        EncodingDestination destination(&env.registry);
        destination.ConnectFolderChanged([&](const std::wstring&) { ++announced; });
        destination.ConnectIfExistChanged([&](const DestinationIfExist&) { ++announced; });
        destination.ConnectFolderTypeChanged([&](const DestinationFolderType&) { ++announced; });
        // Only this call counts as a change: it stores "/out/", which the next call equals. The
        // empty folder, the out-of-range 4 and 2, and the Skip already in force announce nothing,
        // so the count stays 1.
        destination.SetFolder(L"/out");
        destination.SetFolder(L"/out/");
        destination.SetFolder(L"");
        EXPECT_EQ(destination.GetFolder(), L"/out/");
        destination.SetIfExist(4);
        destination.SetFolderType(2);
        destination.SetIfExist(DestinationSkip);
        EXPECT_EQ(announced, 1);
        destination.SetIfExist(DestinationAddNumber);
        destination.SetFolderType(DestinationSourceFolder);
        EXPECT_EQ(announced, 3);
    }
    EncodingDestination again(&env.registry);
    EXPECT_EQ(again.GetFolder(), L"/out/");
    EXPECT_EQ(again.GetIfExist(), DestinationAddNumber);
    EXPECT_EQ(again.GetFolderType(), DestinationSourceFolder);
    // "OnlySpecific" only decides the starting type.
    env.registry.GetInitParam("ZoEncodingDestination")->SetInt("OnlySpecific", 1);
    // The stored type is still the source folder, yet the flag makes this object start with the
    // specific one.
    EncodingDestination specific(&env.registry);
    EXPECT_EQ(specific.GetFolderType(), DestinationSpecificFolder);
    specific.SetFolderType(DestinationSourceFolder);
    EXPECT_EQ(specific.GetFolderType(), DestinationSourceFolder);
}

}  // namespace
