/*
 * Provokes real faults and checks what the crash reporting component leaves behind: a report file,
 * a started reporter program and the way the process ends. The settings go into mgr_ before the
 * component is constructed, and its constructor installs the signal handlers. Because a handled
 * fault ends the process, the faults run in googletest death tests; the parent then inspects the
 * temporary directory and the runs recorded by the fake companion.
 */
#include "app/zo_crash_report.h"

#include "app/zo_obj_delay_create.h"
#include "app/zo_program_mgr.h"
#include "platform/registry.h"
#include "platform/wide_path.h"
#include "tests/support/fake_companion.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <set>

namespace {

class CrashReportTest : public testing::Test {
protected:
    void SetUp() override {
        UseMemoryRegistry();
        mgr_.RegisterFactory("ZoCrashReport", ZoObjDelayCreate<IZoCrashReport, ZoCrashReport>(),
                             "");
    }
    void TearDown() override { UseMemoryRegistry(); }

    void SetReporter(const std::wstring& program) {
        mgr_.GetInitParam("ZoCrashReport")->SetString("RunProgram", program);
        // The trailing blank separates the last option from the crash file's path, which the
        // reporter receives as its fourth argument.
        mgr_.GetInitParam("ZoCrashReport")->SetString("RunArgs", L"--pk RS --df ");
    }
    // Needs tmp_ to exist, since directory_iterator throws on a missing directory; the tests that
    // call this create it first.
    std::set<std::filesystem::path> CrashFiles() const {
        std::set<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(tmp_))
            files.insert(entry.path());
        return files;
    }

    ZoProgramMgr mgr_;
    test::TempDir dir_;
    std::filesystem::path tmp_ = dir_.path() / "tmp";
};

using Handler = void (*)(int, siginfo_t*, void*);

Handler InstalledHandler(int signal) {
    struct sigaction action {};
    // A null second argument makes sigaction only report the current handler and leave it
    // installed.
    sigaction(signal, nullptr, &action);
    return action.sa_sigaction;
}

}  // namespace

TEST_F(CrashReportTest, NothingIsInstalledWithoutAReporterProgram) {
    std::filesystem::create_directories(dir_.path() / "folder");
    // Read before any component exists, since the test runner may already have handlers of its
    // own: the check is that they stay unchanged, not that they are the defaults.
    const Handler before[] = {InstalledHandler(SIGSEGV), InstalledHandler(SIGABRT)};
    for (const std::wstring& program :
         {std::wstring(), dir_.Wide("folder"), dir_.Wide("missing/crash_report.exe")}) {
        SetReporter(program);
        ZoCrashReport component(&mgr_);
        EXPECT_EQ(InstalledHandler(SIGSEGV), before[0]);
        EXPECT_EQ(InstalledHandler(SIGABRT), before[1]);
    }
}

TEST_F(CrashReportTest, AFaultWritesTheCrashFileAndStartsTheReporterWithIt) {
    test::FakeCompanion player(dir_.path() / "player");
    std::filesystem::create_directories(tmp_);
    SetReporter(WideFromPath(player.folder() / test::FakeCompanion::kReporter));
    const struct {
        int signal;
        void (*fault)();
        const char* name;
    } faults[] = {
        {SIGSEGV, [] { *reinterpret_cast<volatile int*>(16) = 1; }, "SIGSEGV"},  // no page there
        {SIGABRT, [] { std::abort(); }, "SIGABRT"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Both faults share one companion, so the second pass starts with a run already recorded
        // and has to wait for run 2.
        const std::size_t runsBefore = player.Runs(test::FakeCompanion::kReporter).size();
        const auto filesBefore = CrashFiles();
        // The block runs in a child process, so TMPDIR, the handlers and the fault do not touch
        // this one. On Linux SIGSEGV is 11, so the first pass expects exit code 139.
        EXPECT_EXIT(
            {
                test::ScopedEnv tmpdir("TMPDIR", tmp_.c_str());
                ZoCrashReport component(&mgr_);
                fault.fault();
            },
            testing::ExitedWithCode(128 + fault.signal), "");

        const auto runs = player.WaitForRuns(test::FakeCompanion::kReporter, runsBefore + 1);
        ASSERT_EQ(runs.size(), runsBefore + 1);
        const std::vector<std::string>& arguments = runs.back();
        ASSERT_EQ(arguments.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 3),
                  (std::vector<std::string>{"--pk", "RS", "--df"}));
        const std::filesystem::path file = arguments[3];
        EXPECT_EQ(file.parent_path(), tmp_);
        EXPECT_EQ(file.filename().string().rfind("zoreport", 0), 0u);
        EXPECT_EQ(file.extension(), ".dmp");
        EXPECT_EQ(filesBefore.count(file), 0u);  // a name of its own
        const std::string report = test::ReadFileBytes(file);
        EXPECT_NE(report.find(fault.name), std::string::npos);
        EXPECT_NE(report.find("registers:"), std::string::npos);
        EXPECT_NE(report.find("stack:"), std::string::npos);
        EXPECT_NE(report.find("\nend\n"), std::string::npos);
    }
}

TEST_F(CrashReportTest, WithoutAStartableReporterTheFileGoesAndTheSignalTakesItsCourse) {
    test::FakeCompanion player(dir_.path() / "player");
    std::filesystem::create_directories(tmp_);
    const auto reporter = player.folder() / test::FakeCompanion::kReporter;
    // The file stays in place but loses every permission bit, so starting it fails although its
    // path names an existing file.
    std::filesystem::permissions(reporter, std::filesystem::perms::all,
                                 std::filesystem::perm_options::remove);
    SetReporter(WideFromPath(reporter));
    EXPECT_EXIT(
        {
            test::ScopedEnv tmpdir("TMPDIR", tmp_.c_str());
            ZoCrashReport component(&mgr_);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    EXPECT_TRUE(CrashFiles().empty());
}

TEST_F(CrashReportTest, AFaultInsideTheHandlerEndsTheProcessAtOnce) {
    test::FakeCompanion player(dir_.path() / "player");
    std::filesystem::create_directories(tmp_);
    SetReporter(WideFromPath(player.folder() / test::FakeCompanion::kReporter));
    // The installed SIGBUS handler is called directly with a context at address 16. Reading that
    // raises SIGSEGV inside the handler, so the expected code is 128 plus SIGSEGV, not 128 plus
    // SIGBUS.
    EXPECT_EXIT(
        {
            test::ScopedEnv tmpdir("TMPDIR", tmp_.c_str());
            ZoCrashReport component(&mgr_);
            // A machine context that cannot be read makes the handler fault while it writes.
            InstalledHandler(SIGBUS)(SIGBUS, nullptr, reinterpret_cast<void*>(16));
        },
        testing::ExitedWithCode(128 + SIGSEGV), "");
    // It ended before the reporter could be started.
    EXPECT_TRUE(player.Runs(test::FakeCompanion::kReporter).empty());
}
