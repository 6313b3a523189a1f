/*
 * Puts an outcome into words, either in full or as one short phrase. A missing output is answered
 * first, so the failures are read only when there was something to measure.
 */
#include "tests/support/timing_outcome.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace test {

std::string TimingOutcome::Text() const {
    if (!unmade.empty()) return "\n  no output: " + unmade;
    return FaultText(failures);
}

std::string TimingOutcome::Worst() const {
    if (!unmade.empty()) return "no output";
    if (failures.empty()) return "passes";
    std::map<TimingCheck, double> worst;
    // A check's entry starts at 0, so amounts of 0.2 and 0.31 leave 0.31.
    for (const TimingFailure& f : failures) worst[f.check] = std::max(worst[f.check], f.amount);
    std::string text;
    for (const auto& [check, amount] : worst) {
        char number[48];
        if (CountsPictures(check)) {
            std::snprintf(number, sizeof number, " %.0f", amount);
        } else {
            std::snprintf(number, sizeof number, " %.2f s", amount);
        }
        text += (text.empty() ? "" : ", ") + std::string(TimingCheckName(check)) + number;
    }
    return text;
}

}  // namespace test
