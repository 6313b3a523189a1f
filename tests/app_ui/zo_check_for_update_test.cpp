/*
 * These tests run the update check against a fake companion program that records the arguments of
 * its starts. The component and the settings are looked up in a registry built per test, and their
 * values land in an in-memory registry, where the time of the last check can be read, aged or
 * damaged. CheckAtStartup is held back by the setting and the stored time, while CheckNow ignores
 * both. Started programs run on their own, so the tests wait for an expected number of runs before
 * comparing.
 */
#include "app/zo_check_for_update.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_program_settings.h"
#include "app_ui/zo_our_products.h"
#include "platform/program_log.h"
#include "platform/registry.h"
#include "tests/support/fake_companion.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

namespace {

using Runs = std::vector<std::vector<std::string>>;

// The start-up check passes --silent and the command does not. Whole argument lists are compared,
// so an added or reordered argument fails as well.
const Runs::value_type kSilent{"--product=RS", "--silent"};
const Runs::value_type kShown{"--product=RS"};

class CheckForUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        mgr_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        mgr_.RegisterFactory("ZoProgramSettings",
                             ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(), "");
        mgr_.RegisterFactory("ZoOurProducts", ZoObjDelayCreate<IZoOurProducts, ZoOurProducts>(),
                             "");
        mgr_.RegisterFactory("ZoCheckForUpdate",
                             ZoObjDelayCreate<IZoCheckForUpdate, ZoCheckForUpdate>(), "");
    }
    // Drops the installation and settings a test recorded, so the next suite does not find them.
    void TearDown() override { UseMemoryRegistry(); }

    std::shared_ptr<IZoCheckForUpdate> Component() {
        return ComponentAccessor<IZoCheckForUpdate>(&mgr_).Get();
    }
    std::shared_ptr<IZoProgramSettings> Settings() {
        return ComponentAccessor<IZoProgramSettings>(&mgr_).Get();
    }

    // The empty default tells a time that was never written from a stored one.
    std::vector<BYTE> LastCheck() {
        return Settings()->ReadBinary(L"CheckForUpdate\\LastCheck", {});
    }
    // Stores the time as eight bytes, lowest first: 258 becomes 2, 1 and six zeros. The shift
    // works on the unsigned value, so its result does not depend on the sign.
    void SetLastCheck(std::int64_t seconds) {
        std::vector<BYTE> bytes(8);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<BYTE>(static_cast<std::uint64_t>(seconds) >> (8 * i));
        Settings()->WriteBinary(L"CheckForUpdate\\LastCheck", bytes);
    }
    // Reverses SetLastCheck by starting at the highest byte. A value shorter than eight bytes
    // makes at() throw, which fails the test instead of reading past the end.
    static std::int64_t Seconds(const std::vector<BYTE>& bytes) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | bytes.at(i);
        return static_cast<std::int64_t>(value);
    }

    ZoProgramMgr mgr_;
    test::TempDir dir_;
};

}  // namespace

TEST_F(CheckForUpdateTest, AutomaticCheckFollowsTheSettingAndItsDefaultFromTheParameter) {
    EXPECT_FALSE(Component()->GetAutoCheck());  // a component whose parameter was never set
    // The updater is available from here on, so a false result comes from the setting and not from
    // a missing program.
    test::FakeCompanion player(dir_.path() / "player");
    EXPECT_FALSE(Component()->CheckAtStartup(nullptr));
    EXPECT_TRUE(LastCheck().empty());

    mgr_.GetInitParam("ZoCheckForUpdate")->SetInt("EnabledByDefault", 1);
    EXPECT_TRUE(Component()->GetAutoCheck());
    Component()->SetAutoCheck(false);
    // The default of -1 shows that 0 was really written and is not just the absence of a value.
    EXPECT_EQ(Settings()->ReadInt(L"CheckForUpdate\\AutoCheck", -1), 0);
    EXPECT_FALSE(Component()->GetAutoCheck());
    EXPECT_FALSE(Component()->CheckAtStartup(nullptr));
    Component()->SetAutoCheck(true);
    EXPECT_TRUE(Component()->GetAutoCheck());
    // Both start-up checks ran while automatic checking was off, and switching it on starts
    // nothing by itself.
    EXPECT_TRUE(player.Runs(test::FakeCompanion::kUpdater).empty());
}

TEST_F(CheckForUpdateTest, StartsTheUpdaterBesideThePlayerSilentlyAtMostOnceAnHour) {
    mgr_.GetInitParam("ZoCheckForUpdate")->SetInt("EnabledByDefault", 1);
    test::FakeCompanion player(dir_.path() / "player");
    // Taken before the call, so the stored time must lie between this reading and a later one.
    const std::int64_t before = std::time(nullptr);
    Component()->CheckAtStartup(nullptr);
    const std::vector<BYTE> stored = LastCheck();
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_GE(Seconds(stored), before);
    EXPECT_LE(Seconds(stored), std::time(nullptr));

    // Within the hour nothing starts and nothing is written; the command always starts it.
    Component()->CheckAtStartup(nullptr);
    EXPECT_EQ(LastCheck(), stored);
    Component()->CheckNow();
    EXPECT_EQ(LastCheck(), stored);
    Runs runs = player.WaitForRuns(test::FakeCompanion::kUpdater, 2);
    std::sort(runs.begin(), runs.end());  // the two runs may record in either order
    // A list that is the beginning of a longer one sorts first, so kShown comes before kSilent.
    EXPECT_EQ(runs, (Runs{kShown, kSilent}));

    // An hour after the stored time it starts again; a damaged time counts as none; a time in the
    // future waits.
    SetLastCheck(std::time(nullptr) - 3600);
    Component()->CheckAtStartup(nullptr);
    // The value before the call was 3600 seconds old, so one at most 60 seconds old proves a new
    // write at exactly the hour.
    EXPECT_GE(Seconds(LastCheck()), std::time(nullptr) - 60);
    Settings()->WriteBinary(L"CheckForUpdate\\LastCheck", {1, 2, 3, 4});
    Component()->CheckAtStartup(nullptr);
    EXPECT_EQ(LastCheck().size(), 8u);
    SetLastCheck(std::time(nullptr) + 600);
    const std::vector<BYTE> future = LastCheck();
    Component()->CheckAtStartup(nullptr);
    EXPECT_EQ(LastCheck(), future);
    // Four starts in total: the first check, the command, the check after an hour and the one
    // after the damaged time. Leaving out the command makes three silent ones; the future time
    // added none.
    runs = player.WaitForRuns(test::FakeCompanion::kUpdater, 4);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), kSilent), 3);
}

TEST_F(CheckForUpdateTest, WithOnlyThePlayersFolderTheUpdaterIsLookedForInItsParent) {
    test::FakeCompanion programs(dir_.path() / "tsp");
    // The programs lie in tsp, but the recorded folder is tsp/player and no program name is
    // recorded with it.
    programs.RecordInstallation(dir_.path() / "tsp" / "player", /*withProgramName=*/false);
    Component()->CheckNow();
    EXPECT_EQ(programs.WaitForRuns(test::FakeCompanion::kUpdater, 1), Runs{kShown});
}

TEST_F(CheckForUpdateTest, WithoutThePlayerTheUpdaterIsTakenFromTheSearchPath) {
    mgr_.GetInitParam("ZoCheckForUpdate")->SetInt("EnabledByDefault", 1);
    test::FakeCompanion programs(dir_.path() / "bin");
    UseMemoryRegistry();  // the programs stay, the installation goes
    const std::string path = (dir_.path() / "bin").string();
    // The search path holds just this folder, so an updater installed on the machine cannot be
    // started instead.
    test::ScopedEnv searchPath("PATH", path.c_str());
    Component()->CheckAtStartup(nullptr);
    EXPECT_EQ(programs.WaitForRuns(test::FakeCompanion::kUpdater, 1), Runs{kSilent});
}

TEST_F(CheckForUpdateTest, AnUpdaterFoundNowhereIsReportedToTheLogOnlyForTheCommand) {
    mgr_.GetInitParam("ZoCheckForUpdate")->SetInt("EnabledByDefault", 1);
    std::vector<std::wstring> lines;
    SetProgramLogReceiver([&](const std::wstring& line) { lines.push_back(line); });
    // The folder is never created, and no installation is recorded, so both places to look come up
    // empty.
    const std::string empty = (dir_.path() / "empty").string();
    test::ScopedEnv searchPath("PATH", empty.c_str());
    Component()->CheckAtStartup(nullptr);
    EXPECT_TRUE(lines.empty());
    Component()->CheckNow();
    // The receiver refers to the local lines, so it is removed before the assertion below can
    // leave the test.
    SetProgramLogReceiver(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              L"Cannot check for updates: the updater update_manager.exe is not installed or could "
              L"not be started");
}
