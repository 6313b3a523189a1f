/*
 * Maps an index to a timing case, and a case to the timeline that a conversion of it is measured
 * against. TimingCaseAt finds the block an index falls in (clean, one fault, shaped, pair, on
 * demand) and passes a seed, faults and wishes to the four-argument DrawTimingCase. TruthOf then
 * lays the finished case's parts end to end, while Name and Describe put the same case into words.
 * Blocks follow one another by size, so FixedTimingCaseCount and TimingCaseAt must add up the same
 * sizes. Positions stay whole samples at kMarkRate until they are stored or printed as seconds.
 */
#include "tests/support/timing_faults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/support/timing_draw.h"

namespace test {

namespace {

// Samples per picture. TruthOf steps through picture stretches by it and divides by it to number
// pictures, so the starts of those stretches have to be multiples of it.
constexpr std::int64_t kTick = kMarkRate / kMarkFps;

// The switches over enums here have no default, so a compiler can warn when a new enumerator is
// not handled; the return after each one covers values outside the enum.
const char* ContainerName(TimingContainer container) {
    switch (container) {
    case TimingContainer::Transport: return "TS";
    case TimingContainer::Matroska: return "MKV";
    case TimingContainer::Program: return "PS";
    case TimingContainer::Mp4: return "MP4";
    case TimingContainer::Ogg: return "OGG";
    }
    return "?";
}

const char* CodecName(TimingSoundCodec codec) {
    switch (codec) {
    case TimingSoundCodec::Mp2: return "MP2";
    case TimingSoundCodec::Aac: return "AAC";
    case TimingSoundCodec::Vorbis: return "Vorbis";
    }
    return "?";
}

const char* PictureCodecName(TimingContainer container) {
    switch (container) {
    case TimingContainer::Program: return "MPEG-2";
    case TimingContainer::Ogg: return "Theora";
    case TimingContainer::Transport:
    case TimingContainer::Matroska:
    case TimingContainer::Mp4: return "H.264";
    }
    return "?";
}

// One part with sound is enough: a case with a PartWithoutSound fault still names its codec as
// long as another part has sound.
bool HasSound(const TimingCase& c) {
    return std::any_of(c.parts.begin(), c.parts.end(),
                       [](const TimingPart& p) { return !p.sound.empty(); });
}

// The samples of sound an encoder's start-up delay carries past the end of what it was given.
std::int64_t CarriedOver(TimingSoundCodec codec) {
    switch (codec) {
    case TimingSoundCodec::Mp2: return 1152;
    // Two frames of 1024, where MP2 carries over one frame of 1152. TruthOf takes this off the end
    // of a tone that has a long enough gap after it in the same clip.
    case TimingSoundCodec::Aac: return 2 * 1024;
    case TimingSoundCodec::Vorbis: return 0;  // Ogg files here have no gaps in their sound
    }
    return 0;
}

}  // namespace

const char* TimingFaultName(TimingFault fault) {
    switch (fault) {
    case TimingFault::Join: return "Join";
    case TimingFault::PartWithoutSound: return "PartWithoutSound";
    case TimingFault::PartWithoutPictures: return "PartWithoutPictures";
    case TimingFault::EndsApart: return "EndsApart";
    case TimingFault::Splice: return "Splice";
    case TimingFault::WrongSoundTime: return "WrongSoundTime";
    case TimingFault::WrongPictureTime: return "WrongPictureTime";
    case TimingFault::Hole: return "Hole";
    case TimingFault::LateSound: return "LateSound";
    case TimingFault::EarlySound: return "EarlySound";
    case TimingFault::JumpAhead: return "JumpAhead";
    case TimingFault::JumpBack: return "JumpBack";
    case TimingFault::SoundEndsEarly: return "SoundEndsEarly";
    case TimingFault::SoundPastProbe: return "SoundPastProbe";
    }
    return "?";
}

// Transport accepts every fault in the table, so whichever single fault is asked for, at least one
// container can carry it. Ogg accepts only the three that return true at the top. A new fault
// needs a case here, or it ends at the final return and no container carries it.
bool CarriesFault(TimingContainer container, TimingFault fault) {
    switch (fault) {
    case TimingFault::Join:
    case TimingFault::EndsApart:
    case TimingFault::SoundEndsEarly: return true;
    case TimingFault::PartWithoutSound:
    case TimingFault::PartWithoutPictures:
    case TimingFault::Splice:
    case TimingFault::Hole:
    case TimingFault::LateSound:
    case TimingFault::EarlySound:
    case TimingFault::WrongPictureTime: return container != TimingContainer::Ogg;
    // MP4 stores the times of sound as the lengths of its frames: one cannot be wrong alone.
    case TimingFault::WrongSoundTime:
        return container != TimingContainer::Ogg && container != TimingContainer::Mp4;
    case TimingFault::JumpAhead:
    case TimingFault::JumpBack:
        return container == TimingContainer::Transport || container == TimingContainer::Program;
    case TimingFault::SoundPastProbe: return container == TimingContainer::Transport;
    }
    return false;
}

// TruthOf relies on this to tell clips apart: where it is true, the end of a part is the end of an
// encode, and no sound is carried over from it into the next part.
bool EachPartAFile(TimingContainer container) {
    return container == TimingContainer::Transport || container == TimingContainer::Program ||
           container == TimingContainer::Ogg;
}

// TruthOf uses this as the longest gap that leaves a tone's end untouched: 1152 samples for MP2,
// 1024 for AAC.
std::int64_t TimingSoundFrame(TimingSoundCodec codec) {
    switch (codec) {
    case TimingSoundCodec::Mp2: return 1152;
    case TimingSoundCodec::Aac: return 1024;
    case TimingSoundCodec::Vorbis: return kTimingSoundGrid;
    }
    return kTimingSoundGrid;
}

// Measured from the part's time 0, not from its first content, so a late start counts towards it.
// With pictures up to sample 96000 and sound up to 100000 it is 100000; a part without any stretch
// gives 0.
std::int64_t TimingPart::Extent() const {
    std::int64_t end = 0;
    for (const TimingSpan& s : pictures) end = std::max(end, s.to);
    for (const TimingSpan& s : sound) end = std::max(end, s.to);
    return end;
}

std::string TimingCase::Describe() const {
    std::string text = "seed " + std::to_string(seed) + ": ";
    // Tests the drawn details, whereas Name tests the list of faults.
    if (details.empty()) text += "no fault";
    for (std::size_t i = 0; i < details.size(); ++i) text += (i ? "; " : "") + details[i];
    switch (container) {
    case TimingContainer::Transport: text += "; transport stream"; break;
    case TimingContainer::Program: text += "; MPEG-2 program stream"; break;
    case TimingContainer::Matroska: text += "; Matroska"; break;
    case TimingContainer::Mp4: text += "; MP4"; break;
    case TimingContainer::Ogg: text += parts.size() > 1 ? "; chained Ogg" : "; Ogg"; break;
    }
    text += std::string(", ") + PictureCodecName(container) + " pictures";
    if (bFrames > 0) text += " with " + std::to_string(bFrames) + " B-frames";
    if (busyPictures) {
        text += bFrames > 0 ? " and" : " with";
        text += " busy marks, a key picture every " + std::to_string(keyInterval);
    }
    if (HasSound(*this)) {
        text += std::string(", ") + CodecName(codec) + (channels == 1 ? " mono" : " stereo") +
                " sound";
    } else {
        text += ", no sound";
    }
    text += "; " + std::to_string(parts.size()) + (parts.size() == 1 ? " part (" : " parts (");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        char length[32];
        std::snprintf(length, sizeof length, "%s%.2f", i ? ", " : "",
                      static_cast<double>(parts[i].Extent()) / kMarkRate);
        text += length;
    }
    text += " s); " + output + " output";
    return text;
}

// Built from letters, digits and underscores only, as long as the output preset is too, so that it
// can serve as part of a test's name. Defaults such as stereo, no B-frames or a single part add
// nothing to it.
std::string TimingCase::Name() const {
    std::string name = "s" + std::to_string(seed);
    if (faults.empty()) name += "_Clean";
    for (TimingFault f : faults) name += std::string("_") + TimingFaultName(f);
    name += std::string("_") + ContainerName(container);
    name += HasSound(*this) ? std::string("_") + CodecName(codec) : "_NoSound";
    if (HasSound(*this) && channels == 1) name += "_Mono";
    if (bFrames > 0) name += "_B" + std::to_string(bFrames);
    if (busyPictures) name += "_Busy";
    if (parts.size() > 1) name += "_P" + std::to_string(parts.size());
    name += "_" + output;
    return name;
}

TimingCase DrawTimingCase(unsigned seed, std::vector<TimingFault> faults) {
    // Asking for exactly as many faults as are given leaves none to draw; an empty list therefore
    // gives a clean case.
    const int count = static_cast<int>(faults.size());
    return DrawTimingCase(seed, faults, count, {});
}

TimingCase DrawTimingCase(unsigned seed, int count) { return DrawTimingCase(seed, {}, count, {}); }

namespace {

// A fixed case: its faults and what it must be.
struct FixedCase {
    std::vector<TimingFault> faults;
    TimingWishes wishes;
};

// The fixed cases' parts are drawn shorter than the on-demand ones, to keep the suite quick.
constexpr double kFixedLongestPart = 4;

// Sets the container and the cap on length only. Whatever a caller leaves unset is still drawn
// from the seed.
TimingWishes Plain(TimingContainer container) {
    TimingWishes w;
    w.container = container;
    w.longestPart = kFixedLongestPart;
    return w;
}

// Cases that each container, codec and shape of source meets at least once, after the faults
// alone.
const std::vector<FixedCase>& Shaped() {
    // Built on the first call and kept, so the references handed out stay valid. An entry's place
    // decides its index and thereby its seed: the first entry is case 16, after 2 clean cases and
    // 14 single faults. Inserting one in the middle gives later entries and the pairs other seeds,
    // and so other draws; even appending one moves the pairs.
    static const std::vector<FixedCase> cases = [] {
        using F = TimingFault;
        using C = TimingContainer;
        std::vector<FixedCase> list;
        // Matroska, where the content alone says where things lie.
        list.push_back({{F::Hole}, Plain(C::Matroska)});
        list.push_back({{F::PartWithoutSound}, Plain(C::Matroska)});
        list.push_back({{F::EarlySound}, Plain(C::Matroska)});
        {
            TimingWishes w = Plain(C::Matroska);
            w.codec = TimingSoundCodec::Aac;
            w.channels = 1;
            w.wrongRun = 2;
            list.push_back({{F::WrongSoundTime}, w});
        }
        // Program streams.
        {
            TimingWishes w = Plain(C::Program);
            w.bFrames = 2;
            w.wrongRun = 3;
            list.push_back({{F::Join, F::WrongPictureTime}, w});
        }
        {
            TimingWishes w = Plain(C::Program);
            w.wrongRun = 1;
            list.push_back({{F::WrongSoundTime}, w});
        }
        {
            TimingWishes w = Plain(C::Program);
            w.hole = HolePlace::FirstSecond;
            list.push_back({{F::Hole}, w});
        }
        {
            TimingWishes w = Plain(C::Program);
            // Past ten seconds, so the truth has no hole here and the next part follows on
            // directly. The transport stream case with 8 takes the other side of that limit and
            // leaves a hole of 8 s.
            w.jumpAhead = 12;
            list.push_back({{F::JumpAhead}, w});
        }
        list.push_back({{F::JumpBack}, Plain(C::Program)});
        // MP4.
        {
            TimingWishes w = Plain(C::Mp4);
            w.bFrames = 3;
            w.wrongRun = 4;
            list.push_back({{F::WrongPictureTime}, w});
        }
        {
            TimingWishes w = Plain(C::Mp4);
            w.codec = TimingSoundCodec::Mp2;
            w.channels = 1;
            w.padded = true;
            // The list sets the number of parts as well as their lengths: three here.
            w.partSeconds = {0.6, 1.4, 0.3};
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Mp4);
            w.bFrames = 2;
            w.hole = HolePlace::NearEnd;
            list.push_back({{F::Hole}, w});
        }
        // Chained Ogg, with sound and without.
        {
            TimingWishes w = Plain(C::Ogg);
            // False is a wish too: left empty, the draw could choose a source without sound.
            w.noSound = false;
            w.partSeconds = {1.2, 0.8, 2.0};
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Ogg);
            w.noSound = true;
            w.partSeconds = {1.0, 1.6};
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Ogg);
            w.noSound = false;
            list.push_back({{F::EndsApart}, w});
        }
        // Transport streams: many short parts, twenty of them, jumps about ten seconds, holes
        // right at a part's start, padded and mono sound, runs of wrong times.
        {
            TimingWishes w = Plain(C::Transport);
            w.bFrames = 2;
            w.partSeconds = {0.3, 1.2, 0.6, 0.4, 2.0, 0.3};
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            // Twenty parts of 0.4 s make 8 s of pictures, so a small error at each join has
            // nineteen joins to add up over.
            w.partSeconds.assign(20, 0.4);
            w.unrelatedClocks = false;
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            w.jumpAhead = 8;
            list.push_back({{F::JumpAhead}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            w.hole = HolePlace::AfterJoin;
            // Join is given along with Hole because AfterJoin needs a part that follows another.
            list.push_back({{F::Join, F::Hole}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            w.codec = TimingSoundCodec::Aac;
            w.channels = 1;
            w.hole = HolePlace::FirstSecond;
            list.push_back({{F::Hole}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            w.codec = TimingSoundCodec::Mp2;
            w.channels = 1;
            w.padded = true;
            w.unrelatedClocks = true;
            w.busyPictures = true;
            w.bFrames = 3;
            list.push_back({{F::Join}, w});
        }
        {
            TimingWishes w = Plain(C::Transport);
            w.codec = TimingSoundCodec::Aac;
            w.wrongRun = 4;
            list.push_back({{F::WrongSoundTime}, w});
        }
        return list;
    }();
    return cases;
}

constexpr int kFixedPairs = 10;
// Grows with kEveryTimingFault, which moves the shaped cases and the pairs to higher indices and
// so to other seeds.
constexpr int kFaultsAlone = static_cast<int>(std::size(kEveryTimingFault));

}  // namespace

int FixedTimingCaseCount() {
    // At present 2 + 14 + 22 + 10 = 48, so the fixed cases are 0 to 47 and index 48 is the first
    // on demand.
    return 2 + kFaultsAlone + static_cast<int>(Shaped().size()) + kFixedPairs;
}

TimingCase TimingCaseAt(int index) {
    // A fixed case's index is its seed, so it is drawn alike on each run while its place stays the
    // same.
    const auto seed = static_cast<unsigned>(index);
    const int shaped = static_cast<int>(Shaped().size());
    if (index < 2) {
        // An unfaulted clip, and a clean join of two equal parts whose clocks start alike.
        TimingWishes w = Plain(TimingContainer::Transport);
        w.codec = TimingSoundCodec::Mp2;
        w.channels = 2;
        w.bFrames = 0;
        // Setting these to false holds them off; an empty optional would leave them to the draw.
        w.busyPictures = w.padded = w.unrelatedClocks = false;
        w.output = "MP4";
        // Index 0 gets one part of 2.4 s, index 1 two of them. The index also serves as the count
        // of faults below: none for the first, the Join alone for the second.
        w.partSeconds.assign(static_cast<std::size_t>(index) + 1, 2.4);
        std::vector<TimingFault> faults;
        if (index == 1) faults.push_back(TimingFault::Join);
        return DrawTimingCase(seed, faults, index, w);
    }
    TimingWishes quick;
    quick.longestPart = kFixedLongestPart;
    if (index < 2 + kFaultsAlone)
        return DrawTimingCase(seed, {kEveryTimingFault[index - 2]}, 1, quick);
    if (index < 2 + kFaultsAlone + shaped) {
        const FixedCase& f = Shaped()[static_cast<std::size_t>(index - 2 - kFaultsAlone)];
        return DrawTimingCase(seed, f.faults, static_cast<int>(f.faults.size()), f.wishes);
    }
    if (index < FixedTimingCaseCount()) {
        // Pairs; a source whose sound comes past the probe is long, and has its case alone.
        quick.never = {TimingFault::SoundPastProbe};
        return DrawTimingCase(seed, {}, 2, quick);
    }
    // On demand: one fault in four cases, two in the others.
    const char* first = std::getenv("REELSMITH_TIMING_FIRST_SEED");
    // Subtracting the fixed count keeps these seeds independent of how many fixed cases there are.
    // With the variable unset, index 48 gives seed 1000, which divides by 4 and gets one fault;
    // index 49 gives 1001 and gets two. These draws use default wishes, so parts may be longer
    // than in the fixed cases.
    const auto drawn = static_cast<unsigned>((first ? std::atoi(first) : 1000) + index -
                                             FixedTimingCaseCount());
    return DrawTimingCase(drawn, drawn % 4 == 0 ? 1 : 2);
}

int ExtraTimingCaseCount() {
    const char* more = std::getenv("REELSMITH_TIMING_CASES");
    // Unset, negative or non-numeric text all come to 0 extra cases.
    return more ? std::max(0, std::atoi(more)) : 0;
}

double TimingTruth::PartStart(int mark) const {
    // Uses find because the map is const and operator[] would insert. The 0 for an unknown mark
    // equals the first part's usual start, so a caller cannot tell the two apart by the value.
    const auto found = partStarts.find(mark);
    return found != partStarts.end() ? found->second : 0;
}

// Reads only the container, the codec and the parts. A part's clock, its discontinuity flag and
// the case's wrong times play no role, as they change what the file says and not where its content
// belongs.
TimingTruth TruthOf(const TimingCase& c) {
    TimingTruth truth;
    // Sound stretches on the timeline, and the clip each is coded in: the parts of a transport
    // stream, a program stream and a chained Ogg file are clips of their own, the parts of a
    // Matroska or MP4 case lie in one clip.
    struct Coded {
        int part;
        std::int64_t from, to;
        std::size_t clip;
    };
    const bool partsAreClips = EachPartAFile(c.container);
    std::vector<Coded> coded;
    std::int64_t start = 0;
    for (std::size_t k = 0; k < c.parts.size(); ++k) {
        const TimingPart& part = c.parts[k];
        // Added before the start is recorded, so the hole lies ahead of this part and belongs to
        // neither part's extent.
        start += part.ranOn;
        // Keyed by mark, so parts need marks of their own: a repeated one would overwrite the
        // earlier start.
        truth.partStarts[part.mark] = static_cast<double>(start) / kMarkRate;
        for (const TimingSpan& s : part.pictures) {
            // The end is exclusive: a stretch from 0 to 3 * kTick yields pictures 0, 1 and 2.
            for (std::int64_t t = s.from; t < s.to; t += kTick) {
                // Numbered by its time within the part, not by counting: after a hole that ends at
                // 30 * kTick the next picture is number 30, whatever came before.
                truth.pictures.push_back({{part.mark, static_cast<int>(t / kTick)},
                                          static_cast<double>(start + t) / kMarkRate});
            }
        }
        // Clip numbers matter only when compared with each other: one per part where parts are
        // files, and 0 throughout for Matroska and MP4, where a gap can reach across parts.
        for (const TimingSpan& s : part.sound)
            coded.push_back({part.mark, start + s.from, start + s.to, partsAreClips ? k : 0});
        // Moves on by the longer of the two streams, so a stream that ended earlier has a true gap
        // up to the next part.
        start += part.Extent();
    }
    truth.length = static_cast<double>(start) / kMarkRate;
    // An encoder's start-up delay carries the last samples before a gap over to the frame after
    // it: before a gap within a clip the tone stops a little early, so that what is carried over
    // is silence.
    const std::int64_t frame = TimingSoundFrame(c.codec);
    const std::int64_t carried = CarriedOver(c.codec);
    for (std::size_t i = 0; i < coded.size(); ++i) {
        std::int64_t to = coded[i].to;
        // Only the next entry is looked at, so a part's stretches must be listed in order of time.
        // For AAC, a stretch from 0 to 10240 followed by one at 20480 has a gap longer than 1024
        // and now ends at 8192. A gap of a frame or less, or a clip's last stretch, keeps its end.
        // The max stops a stretch shorter than the carried samples from ending before it starts;
        // it is still listed, with no length.
        if (i + 1 < coded.size() && coded[i + 1].clip == coded[i].clip &&
            coded[i + 1].from > to + frame)
            to = std::max(coded[i].from, to - carried);
        truth.sound.push_back({coded[i].part, static_cast<double>(coded[i].from) / kMarkRate,
                               static_cast<double>(to) / kMarkRate});
    }
    return truth;
}

}  // namespace test
