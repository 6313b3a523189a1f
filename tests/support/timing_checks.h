#pragma once
// Whether an output keeps its source's timeline, against the truth of a timing case
// (tests/support/timing_faults.h): every picture with a right time kept; each part's pictures and
// sound where the truth puts them; no silence, and no still picture, longer than the source's own
// holes of that stream; nothing past the source's content. Each check allows the tolerance, and
// the sound's checks the measure's own precision (a window) on top.

#include <string>
#include <vector>

#include "tests/support/timing_faults.h"
#include "tests/support/timing_measure.h"

namespace test {

// What the output does wrong, one line each with what was measured; empty when nothing.
std::vector<std::string> CheckTiming(const TimingTruth& truth, const TimingMeasure& measure,
                                     double tolerance);

// The lines for a failure's message, each on a line of its own and indented; empty when there
// are none.
std::string FaultText(const std::vector<std::string>& lines);

}  // namespace test
