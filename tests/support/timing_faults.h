#pragma once
// A table of timing faults for the conversion's and the preview's tests: sources built from
// marked parts (tests/support/timing_marks.h) whose true timeline the test knows, with the faults
// recordings and broadcasts have, each alone and two at a time, drawn by a seeded generator.
//
// The truth: parts lie one after the other. Within a part, time 0 is the earliest start of its
// streams and its extent the latest end of them; part k starts where part k-1's extent ends, the
// first at 0. A picture or a stretch of sound of part k at its time t belongs at start(k) + t.
// Where the truth has no sound, or no new picture, for a while is a true hole of that stream.
// Faults of the clock alone (a restart at a join, a jump, a splice's other clock, a wrong time in
// one header) change nothing of it.
//
//     const test::TimingCase c = test::TimingCaseAt(7);
//     const test::TimingSource source = test::MakeTimingSource(c, folder);  // timing_source.h

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/timing_marks.h"

namespace test {

enum class TimingFault {
    Join,              // two or three parts, each a recording of its own, joined byte for byte
    PartWithoutSound,  // a part with pictures only
    PartWithoutPictures,
    EndsApart,         // at a join, a part's sound runs past its pictures or stops before them
    Splice,            // a short stretch of another clock between two stretches of one clock
    WrongSoundTime,    // the time of one sound PES header wrong
    WrongPictureTime,  // the time of one picture PES header wrong
    Hole,              // both streams absent for a while inside a part, the clock running on
    LateSound,         // within a part, sound starting after its pictures
    EarlySound,        // within a part, sound starting before its pictures
    JumpAhead,         // at a join, the clock jumps ahead by more than ten seconds
    JumpBack,          // at a join, the clock jumps back by thousands of seconds
    SoundEndsEarly,    // the last part's sound stops before its pictures
};

constexpr TimingFault kEveryTimingFault[] = {
    TimingFault::Join,
    TimingFault::PartWithoutSound,
    TimingFault::PartWithoutPictures,
    TimingFault::EndsApart,
    TimingFault::Splice,
    TimingFault::WrongSoundTime,
    TimingFault::WrongPictureTime,
    TimingFault::Hole,
    TimingFault::LateSound,
    TimingFault::EarlySound,
    TimingFault::JumpAhead,
    TimingFault::JumpBack,
    TimingFault::SoundEndsEarly,
};

const char* TimingFaultName(TimingFault fault);
// Whether a Matroska source can carry the fault: it has no clock of its own to break, so only
// faults of the content (gaps, missing streams, ends apart, parts in a row) apply.
bool AppliesToMatroska(TimingFault fault);

// A stretch of a stream in samples at kMarkRate.
struct TimingSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

enum class TimingSoundCodec { Mp2, Aac };
enum class TimingContainer { Transport, Matroska };

// One part as it is made: its streams' stretches in its own time (pictures on the 1/25 s grid,
// sound in whole frames of its codec) and the clock its transport stream carries.
struct TimingPart {
    int mark = 1;
    std::vector<TimingSpan> pictures;
    std::vector<TimingSpan> sound;
    double clock = 0;            // seconds added to the muxer's times (-output_ts_offset)
    bool discontinuity = false;  // its first packets say the clock broke
    bool splice = false;
    // The latest end of its streams.
    std::int64_t Extent() const;
};

// One header's time moved in the made file (tests/support/pes_times.h).
struct TimingWrongTime {
    bool sound = true;
    double where = 0;  // which header: 0 the first, 1 the last, in between by the headers' order
    double seconds = 0;
};

struct TimingCase {
    unsigned seed = 0;
    std::vector<TimingFault> faults;
    TimingContainer container = TimingContainer::Transport;
    TimingSoundCodec codec = TimingSoundCodec::Mp2;
    std::vector<TimingPart> parts;
    std::vector<TimingWrongTime> wrongTimes;
    // The output preset of the conversion ("MP4", "MKV" or "AVI").
    std::string output = "MP4";
    // What was drawn, for messages: "hole 1.20 s at 0.80 s in part 1".
    std::vector<std::string> details;

    // "seed 17: hole 1.20 s at 0.80 s in part 1; transport stream, MP2 sound"
    std::string Describe() const;
    // A name for a test: "s17_Hole_TS".
    std::string Name() const;
};

// The case of the seed with the faults given, or with count faults that fit together drawn by
// the seed (none: a clean case). The parts' lengths, where the faults lie, the sound's codec,
// the container (among those that carry every fault) and the output preset are drawn too.
TimingCase DrawTimingCase(unsigned seed, std::vector<TimingFault> faults);
TimingCase DrawTimingCase(unsigned seed, int count);

// The suite's fixed cases: an unfaulted clip and a clean join of two equal parts (which the
// measures are checked against), each fault alone, then pairs drawn by seed.
int FixedTimingCaseCount();
TimingCase TimingCaseAt(int index);
// Cases beyond the fixed ones, on demand: REELSMITH_TIMING_CASES=N runs N more, drawn from seeds
// REELSMITH_TIMING_FIRST_SEED (1000 unless set) onwards.
int ExtraTimingCaseCount();

struct TruthPicture {
    PictureMark mark;
    double time = 0;
};

// A stretch of one part's sound on the output's timeline.
struct TruthSound {
    int part = 0;
    double from = 0;
    double to = 0;
};

struct TimingTruth {
    double length = 0;
    std::map<int, double> partStarts;  // by mark
    std::vector<TruthPicture> pictures;
    std::vector<TruthSound> sound;
    // Pictures whose own header's time was wrong: they may be left out.
    std::set<PictureMark> mayBeMissing;

    // Where the part of the mark starts; 0 for a mark no part has.
    double PartStart(int mark) const;
};

TimingTruth TruthOf(const TimingCase& c);

}  // namespace test
