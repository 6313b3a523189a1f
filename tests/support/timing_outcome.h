#pragma once
// What a timing case's output came to: none to measure (and why), or what the checks found of it
// (tests/support/timing_checks.h).

#include <string>
#include <vector>

#include "tests/support/timing_checks.h"

namespace test {

struct TimingOutcome {
    std::string unmade;  // why there is no output to measure; empty when there is one
    std::vector<TimingFailure> failures;

    bool Passes() const { return unmade.empty() && failures.empty(); }
    // For a failure's message: the checks' lines, or why there is no output.
    std::string Text() const;
    // How far off it is, the worst amount of each kind of failed check in the checks' order:
    // "silences 0.31 s, missing pictures 5"; "no output"; "passes".
    std::string Worst() const;
};

}  // namespace test
