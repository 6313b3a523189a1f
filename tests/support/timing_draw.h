#pragma once
// The generator behind the table of timing faults (tests/support/timing_faults.h): a case drawn
// from a seed, with what a fixed case asks for held as wished and the rest drawn.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/timing_faults.h"

namespace test {

// Where in its part a hole lies.
enum class HolePlace {
    FirstSecond,  // starting within the part's first second
    AfterJoin,    // starting within 0.2 s of a part that follows another
    NearEnd,      // ending within half a second of the part's end
    Amid,
};

// What a case must be; what is not given is drawn.
struct TimingWishes {
    std::optional<TimingContainer> container;
    std::optional<TimingSoundCodec> codec;
    std::optional<int> channels;
    std::optional<int> bFrames;
    std::optional<bool> busyPictures;
    std::optional<bool> unrelatedClocks;
    // Whether each part's last stretch of sound ends amid a codec frame.
    std::optional<bool> padded;
    // Pictures only, in every part.
    std::optional<bool> noSound;
    // The lengths of the parts' pictures in seconds (the number of parts with them).
    std::vector<double> partSeconds;
    // The longest a part's pictures are drawn (faults may lengthen them).
    double longestPart = 6;
    std::optional<double> jumpAhead;
    std::optional<HolePlace> hole;
    std::optional<int> wrongRun;
    std::optional<std::string> output;
    // Faults never drawn.
    std::vector<TimingFault> never;
};

// The case of the seed with the faults given and count - faults.size() more drawn; aborts when
// given faults and wishes do not fit together.
TimingCase DrawTimingCase(unsigned seed, const std::vector<TimingFault>& faults, int count,
                          const TimingWishes& wishes);

}  // namespace test
