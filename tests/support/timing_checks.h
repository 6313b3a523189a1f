#pragma once
// Whether an output keeps its source's timeline, against the truth of a timing case
// (tests/support/timing_faults.h): every picture with a right time kept; each part's pictures and
// sound where the truth puts them, and within the tolerance of each other; no silence, and no
// still picture, longer than the source's own holes of that stream by more than the tolerance;
// nothing past the source's content. Where sound is placed by its marks the measure's own
// precision (half a window) is allowed on top; silence is measured to the millisecond.

#include <string>
#include <vector>

#include "tests/support/timing_faults.h"
#include "tests/support/timing_measure.h"

namespace test {

// What a check found wrong. The amount of each kind is said with it.
enum class TimingCheck {
    MissingPictures,     // how many pictures with a right time are not shown
    UnreadablePictures,  // how many pictures carry no mark (black ones aside)
    ForeignPictures,     // how many pictures the source does not have
    MisplacedPictures,   // seconds: a part's picture furthest off its place
    StillPictures,       // seconds a still lasts beyond the source's own there
    PicturesApart,       // seconds between a part's typical picture offset and sound offset
    ForeignSound,        // seconds of sound the source does not have
    MisplacedSound,      // seconds: a part's sound furthest off its place
    Silences,            // seconds a silence lasts beyond the source's own hole there
    GarbledSound,        // seconds of sound of no part
    Length,              // seconds the output lasts past the source's content
};

// "missing pictures"
const char* TimingCheckName(TimingCheck check);
// Whether the check's amount counts pictures rather than seconds.
bool CountsPictures(TimingCheck check);

struct TimingFailure {
    TimingCheck check;
    double amount = 0;
    std::string text;  // what was measured: "silence for 0.30 s from 1.20 s (...)"
};

// What the output does wrong, one failure each; empty when nothing.
std::vector<TimingFailure> CheckTiming(const TimingTruth& truth, const TimingMeasure& measure,
                                       double tolerance);

// The failures' texts for a message, each on a line of its own and indented, the first few of
// each kind written and the rest counted; empty when there are none.
std::string FaultText(const std::vector<TimingFailure>& failures);

}  // namespace test
