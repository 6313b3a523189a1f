#pragma once
// A table of timing faults for the conversion's and the preview's tests: sources built from
// marked parts (tests/support/timing_marks.h) whose true timeline the test knows, with the faults
// recordings and broadcasts have, each alone and two at a time, drawn by a seeded generator.
//
// The truth: parts lie one after the other. Within a part, time 0 is the earliest start of its
// streams and its extent the latest end of their content; part k starts where part k-1's extent
// ends, the first at 0, unless the clock ran on between them (a jump ahead short of ten seconds),
// which leaves a true hole of that length. A picture or a stretch of sound of part k at its time t
// belongs at start(k) + t. Where the truth has no sound, or no new picture, for a while is a true
// hole of that stream. Faults of the clock alone (a restart at a join, a jump past ten seconds, a
// splice's other clock, wrong times in headers) change nothing of it; neither does the silence an
// encoder pads a last frame of sound with.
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
    Join,              // parts, each a recording of its own, joined byte for byte
    PartWithoutSound,  // a part with pictures only
    PartWithoutPictures,
    EndsApart,         // at a join, a part's sound runs past its pictures or stops before them
    Splice,            // a short stretch of another clock between two stretches of one clock
    WrongSoundTime,    // the times of one sound header, or of a run of them, wrong
    WrongPictureTime,  // the times of one picture header, or of a run of them, wrong
    Hole,              // both streams absent for a while inside a part, the clock running on
    LateSound,         // within a part, sound starting after its pictures
    EarlySound,        // within a part, sound starting before its pictures
    JumpAhead,  // at a join, the clock jumps ahead: 5 to 30 s (a hole up to ten), 20 s or an hour
    JumpBack,   // at a join, the clock jumps back by tens or thousands of seconds
    SoundEndsEarly,  // the last part's sound stops before its pictures
    // In a transport stream, a part whose sound first comes 6 to 12 s after its pictures, past
    // what a demuxer reads to learn its streams at open.
    SoundPastProbe,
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
    TimingFault::SoundPastProbe,
};

const char* TimingFaultName(TimingFault fault);

enum class TimingSoundCodec { Mp2, Aac, Vorbis };
// The pictures are H.264 in a transport stream, Matroska and MP4, MPEG-2 in a program stream and
// Theora in Ogg.
enum class TimingContainer { Transport, Matroska, Program, Mp4, Ogg };

// Whether a source of the container can carry the fault. Matroska and MP4 have no clock of their
// own to break: only faults of the content (gaps, missing streams, ends apart, parts in a row) and
// wrong times apply; MP4 stores its frames' times as their lengths, and a picture's time to show
// as an offset from its frame's: only a picture's time to show can be wrong alone. A chained Ogg
// file's links each start their clock at 0, and the Vorbis encoder runs its sound on across a
// gap: only joins and where streams end.
bool CarriesFault(TimingContainer container, TimingFault fault);
// Whether each part of a source in the container is a file of its own, joined to the others byte
// for byte (a transport or program stream, a chained Ogg file); else the parts lie in a row in
// one file.
bool EachPartAFile(TimingContainer container);
// The samples of a frame of the codec. Vorbis's vary, and Ogg states where its sound ends: there
// a frame is the sound's grid.
std::int64_t TimingSoundFrame(TimingSoundCodec codec);

// Every stretch of sound starts and ends on this grid of samples, the unit the filters that make
// a source pass its sound on in.
constexpr std::int64_t kTimingSoundGrid = 16;

// A stretch of a stream in samples at kMarkRate.
struct TimingSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// One part as it is made: its streams' stretches in its own time (pictures on the 1/25 s grid,
// sound in whole frames of its codec but for a last stretch that ends amid one) and the clock its
// transport or program stream carries.
struct TimingPart {
    int mark = 1;
    std::vector<TimingSpan> pictures;
    std::vector<TimingSpan> sound;
    double clock = 0;            // seconds added to the muxer's times (-output_ts_offset)
    bool discontinuity = false;  // its first packets say the clock broke
    bool splice = false;
    // Samples the clock ran on after the part before ended: a true hole before this part.
    std::int64_t ranOn = 0;
    // The latest end of its streams' content.
    std::int64_t Extent() const;
};

// Times moved in the made file: in a transport or program stream those of PES headers
// (tests/support/pes_times.h), in Matroska and MP4 those of packets, copied into a new file.
struct TimingWrongTime {
    bool sound = true;
    double where = 0;  // which header (packet): 0 the first, 1 the last, between by their order
    double seconds = 0;
    int run = 1;  // so many headers (packets) in a row, from that one on
};

struct TimingCase {
    unsigned seed = 0;
    std::vector<TimingFault> faults;
    TimingContainer container = TimingContainer::Transport;
    TimingSoundCodec codec = TimingSoundCodec::Mp2;
    int channels = 2;
    int bFrames = 0;  // pictures coded out of their order, so many between references
    // Pictures whose coded size varies: a noise of changing strength over their marks, and a key
    // picture every keyInterval.
    bool busyPictures = false;
    int keyInterval = kMarkFps;
    std::vector<TimingPart> parts;
    std::vector<TimingWrongTime> wrongTimes;
    // The output preset of the conversion ("MP4", "MKV" or "AVI").
    std::string output = "MP4";
    // What was drawn, for messages: "a hole of 1.20 s at 0.80 s in part 1".
    std::vector<std::string> details;

    // "seed 17: a hole of 1.20 s at 0.80 s in part 1; ...; transport stream, H.264 pictures,
    // MP2 stereo sound; 1 part (2.40 s); MP4 output"
    std::string Describe() const;
    // A name for a test: "s17_Hole_TS_MP2_MP4".
    std::string Name() const;
};

// The case of the seed with the faults given, or with count faults that fit together drawn by
// the seed (none: a clean case). The parts' number and lengths, where the faults lie and their
// sizes, the container (among those that carry every fault), the codecs, the sound's channels,
// the pictures' order and coded sizes, the clocks and the output preset are drawn too.
TimingCase DrawTimingCase(unsigned seed, std::vector<TimingFault> faults);
TimingCase DrawTimingCase(unsigned seed, int count);

// The suite's fixed cases: an unfaulted clip and a clean join of two equal parts (which the
// measures are checked against), each fault alone, cases that each source's shape, container and
// codec meet at least once, then pairs drawn by seed.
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
