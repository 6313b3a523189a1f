#include "program/registration/component_registration.h"

#include "app/component_accessor.h"
#include "app/i_zo_check_for_update.h"
#include "app/i_zo_program_info.h"
#include "app/null_components.h"
#include "app/zo_program_mgr.h"
#include "engine/ff_api.h"
#include "platform/registry.h"
#include "platform/wide_path.h"
#include "tests/support/fake_companion.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(RegisterComponents, RegistersTheProgramAndTheNullOnlyComponents) {
    ZoProgramMgr mgr;
    SetProgramMgr(&mgr);
    RegisterComponents(nullptr);
    EXPECT_TRUE(mgr.IsCreated("ZoProgramInfo"));
    EXPECT_STREQ(GetComponent<IZoProgramInfo>()->GetVersionText(), L"1.0.3");
    for (const char* name :
         {"ZoActiveEffectsQueue", "ZoEffectsMgr", "ZoHotkeys", "ZoProviderManager",
          "ZoThreadProcess", "ZoVideoEffectsQueue", "ZoRsPresets", "ZoPlaylistMgr",
          "ZoEncodingOutFiles", "ZoPlaylistItemMeta", "ZoEncodingMgr", "ZoEncodingDestination",
          "ZoPlaylistView"}) {
        EXPECT_TRUE(mgr.IsRegistered(name)) << name;
        EXPECT_FALSE(mgr.IsCreated(name)) << name;
    }
    EXPECT_EQ(GetComponent<IZoProviderManager>()->QueryNumber6(0, 0, 0), 2);
    EXPECT_TRUE(mgr.IsCreated("ZoProviderManager"));
    // The event proxy is made during the sequence; the base program component on its first request.
    EXPECT_TRUE(mgr.IsCreated("ZoEventProxy"));
    EXPECT_TRUE(mgr.IsRegistered("ZoBaseProgramStuff"));
    EXPECT_FALSE(mgr.IsCreated("ZoBaseProgramStuff"));
    // The settings store is made during the sequence, for the default output folder.
    EXPECT_TRUE(mgr.IsCreated("ZoProgramSettings"));
    EXPECT_TRUE(mgr.IsCreated("ZoOurProducts"));
    EXPECT_FALSE(mgr.IsRegistered("ZoCrashReport"));  // no companion player in the test's home
    for (const char* name : {"ZoCheckForUpdate", "ZoWin7Specific"}) {
        EXPECT_TRUE(mgr.IsRegistered(name)) << name;
        EXPECT_FALSE(mgr.IsCreated(name)) << name;
    }
    EXPECT_TRUE(GetComponent<IZoCheckForUpdate>()->GetAutoCheck());  // on by default
    // The sequence ends by binding FFmpeg from the system.
    EXPECT_TRUE(g_ffFormat.IsLoaded());
    EXPECT_TRUE(g_ffPostproc.IsLoaded());
    SetProgramMgr(nullptr);
}

// The crash handlers stay for the process and FFmpeg binds once: a child process of its own.
TEST(RegisterComponents,
     WithTheCompanionPlayerItsReporterHandlesCrashesAndFfmpegStillComesFromTheSystem) {
    test::TempDir dir;
    EXPECT_EXIT(
        {
            UseMemoryRegistry();
            test::FakeCompanion player(dir.path() / "player");  // with no "ffmpeg" folder
            ZoProgramMgr mgr;
            SetProgramMgr(&mgr);
            RegisterComponents(nullptr);
            auto reporter = mgr.GetInitParam("ZoCrashReport");
            const bool ok = mgr.IsCreated("ZoCrashReport") &&
                            reporter->GetString("RunArgs", L"") == L"--pk RS --df " &&
                            reporter->GetString("RunProgram", L"") ==
                                WideFromPath(player.folder() / test::FakeCompanion::kReporter) &&
                            g_ffFormat.IsLoaded() && g_ffCodec.IsLoaded() &&
                            g_ffPostproc.IsLoaded();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
