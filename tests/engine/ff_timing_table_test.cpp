// The table of timing faults through the conversion: each case's source (tests/support/
// timing_faults.h) converted as the encoding queue converts it, and the output held against the
// source's true timeline, with the ffmpeg program's conversion as the floor (tests/support/
// timing_verdict.h). REELSMITH_TIMING_CASES=N adds N drawn cases to the fixed ones.

#include "engine/ff_api.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/engine/timing_floor_output.h"
#include "tests/support/timing_case_test.h"
#include "tests/support/timing_checks.h"
#include "tests/support/timing_file_measure.h"
#include "tests/support/timing_floor.h"
#include "tests/support/timing_verdict.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace test;

// How far from its place the output may put anything.
constexpr double kTolerance = 0.1;
// Sound kept for measuring past the source's content: an output that runs on further only
// needs its end.
constexpr double kKeptPastContent = 20;
// The processor time a conversion of a case may take: five times what the longest needs (under
// a second), so that only one that runs away (a jump of the clock filled with a day of silence)
// meets it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr rlim_t kConversionCpuSeconds = 30;
#else
constexpr rlim_t kConversionCpuSeconds = 5;
#endif

struct BoundedOutcome {
    std::string ended;       // empty when the conversion ended by itself, else how it was ended
    bool outOfTime = false;  // ended for running past its processor time
    int errorCode = 0;
    std::string errorText;
};

// Converts in a child process of its own under the processor time bound; the child tells the
// outcome through a pipe.
BoundedOutcome ConvertBounded(const std::filesystem::path& source,
                              const std::filesystem::path& target, const PresetCase& preset) {
    BoundedOutcome outcome;
    int ends[2];
    if (pipe(ends) != 0) {
        outcome.ended = "no pipe to the conversion's process";
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const rlimit cpu{kConversionCpuSeconds, kConversionCpuSeconds + 1};
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &core);
        std::string told;
        try {
            const Outcome run = Convert(source, target, VideoOf(preset), AudioOf(preset),
                                        preset.muxer);
            told = std::to_string(run.errorCode) + "\n" + run.errorText;
        } catch (const std::exception& e) {
            told = "-1\nan exception: " + std::string(e.what());
        }
        for (std::size_t at = 0; at < told.size();) {
            const ssize_t wrote = write(ends[1], told.data() + at, told.size() - at);
            if (wrote <= 0) break;
            at += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        outcome.ended = "no process for the conversion";
        return outcome;
    }
    std::string told;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    const std::size_t line = told.find('\n');
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos) {
        outcome.errorCode = std::stoi(told.substr(0, line));
        outcome.errorText = told.substr(line + 1);
    } else if (WIFSIGNALED(status) &&
               (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
        outcome.ended = "it ran past " + std::to_string(kConversionCpuSeconds) +
                        " s of processor time";
        outcome.outOfTime = true;
    } else {
        outcome.ended = "its process ended abnormally (status " + std::to_string(status) + ")";
    }
    return outcome;
}

class TimingTableConversion : public TimingCaseTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(BindSystemFfmpeg());
        g_ffUtil.av_log_set_level(AV_LOG_QUIET);
    }
};

// The conversion's outcome. One that runs out of time makes no output, as one that fails does;
// one that ends otherwise (a crash) fails the test whatever the floor.
TimingOutcome ConvertedOutcome(const TimingSource& source, const std::filesystem::path& target,
                               const PresetCase& preset) {
    TimingOutcome outcome;
    const BoundedOutcome run = ConvertBounded(source.file, target, preset);
    if (!run.ended.empty()) {
        outcome.unmade = "the conversion did not end: " + run.ended;
        EXPECT_TRUE(run.outOfTime) << outcome.unmade;
        return outcome;
    }
    if (run.errorCode != 0) {
        outcome.unmade = "the conversion failed: " + run.errorText;
        return outcome;
    }
    TimingMeasure measure(source.truth.length + kKeptPastContent);
    if (MeasureTimingFile(target, /*fromStart=*/false, &measure, &outcome.unmade))
        outcome.failures = CheckTiming(source.truth, measure, kTolerance);
    return outcome;
}

TEST_P(TimingTableConversion, KeepsTheSourcesTimeline) {
    ASSERT_NO_FATAL_FAILURE(MakeSource());
    const PresetCase& preset = FindPreset(timingCase.output);
    const TimingOutcome ours = ConvertedOutcome(
        source, dir.path() / ("out." + std::string(preset.extension)), preset);
    JudgeAgainstFloor(timingCase, ours,
                      FfmpegFloor(source, FloorOutputOf(preset), kTolerance, kKeptPastContent));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimingTableConversion, TimingCaseIndices(), TimingCaseTestName);

[[maybe_unused]] ::testing::Environment* const kSummary = ::testing::AddGlobalTestEnvironment(
    new TimingSummary);

}  // namespace
