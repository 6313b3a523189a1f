#include "tests/support/timing_faults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>

namespace test {

namespace {

constexpr std::int64_t kTick = kMarkRate / kMarkFps;  // one picture, 1920 samples
// The grid every stretch of sound starts on: sound ends on the pictures' grid whenever it is the
// last stream of its part, which the gcd of a codec frame and a tick allows from such a start.
constexpr std::int64_t kSoundStartGrid = 384;

std::int64_t FrameOf(TimingSoundCodec codec) {
    return codec == TimingSoundCodec::Mp2 ? 1152 : 1024;
}

std::string Seconds(std::int64_t samples) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(samples) / kMarkRate);
    return text;
}

// What is drawn of a part before its stretches are laid out, in samples.
struct Shape {
    bool pictures = true;
    bool sound = true;
    std::int64_t ticks = 50;      // pictures, not counting a hole
    std::int64_t soundEarly = 0;  // the pictures start this much after the sound (whole ticks)
    std::int64_t soundLate = 0;   // the sound starts this much after the pictures
    std::int64_t endShift = 0;    // the sound ends this much after the pictures (or before)
    std::int64_t holeAt = -1;     // ticks after the pictures' start
    std::int64_t holeTicks = 0;
    bool splice = false;
    bool startTaken = false, endTaken = false, streamsTaken = false;
};

// The end of a stretch of sound from start, in whole frames: at or before target while pictures
// go on to limit, else at or after target on the pictures' grid, so that the part's extent, which
// the sound then sets, keeps the next part's pictures on the grid.
std::int64_t SoundEnd(std::int64_t start, std::int64_t target, std::int64_t limit,
                      std::int64_t frame) {
    if (target <= limit) return start + std::max<std::int64_t>(0, (target - start) / frame) * frame;
    std::int64_t end = start + (target - start + frame - 1) / frame * frame;
    while (end % kTick != 0) end += frame;
    return end;
}

TimingPart LayOut(const Shape& s, int mark, std::int64_t frame) {
    TimingPart part;
    part.mark = mark;
    part.splice = s.splice;
    const std::int64_t v0 = s.pictures ? s.soundEarly : 0;
    const std::int64_t v1 = v0 + (s.ticks + s.holeTicks) * kTick;
    const std::int64_t h0 = s.holeAt >= 0 ? v0 + s.holeAt * kTick : v1;
    const std::int64_t h1 = s.holeAt >= 0 ? h0 + s.holeTicks * kTick : v1;
    if (s.pictures) {
        part.pictures.push_back({v0, h0});
        if (h1 < v1) part.pictures.push_back({h1, v1});
    }
    if (s.sound) {
        const std::int64_t limit = s.pictures ? v1 : 0;
        const std::int64_t a0 = s.soundLate;
        if (h1 < v1) {
            const std::int64_t cut = SoundEnd(a0, h0, h0, frame);
            if (cut > a0) part.sound.push_back({a0, cut});
            part.sound.push_back({h1, SoundEnd(h1, v1 + s.endShift, limit, frame)});
        } else {
            part.sound.push_back({a0, SoundEnd(a0, v1 + s.endShift, limit, frame)});
        }
    }
    return part;
}

class Drawer {
public:
    explicit Drawer(unsigned seed) : rng_(seed) {}
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(rng_);
    }
    std::int64_t Whole(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(rng_);
    }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    // Samples from low to high seconds on a grid.
    std::int64_t On(double low, double high, std::int64_t grid) {
        return Whole(std::llround(low * kMarkRate / grid), std::llround(high * kMarkRate / grid)) *
               grid;
    }
    // An index among those that satisfy the test; none when none does.
    std::optional<std::size_t> Pick(std::size_t count,
                                    const std::function<bool(std::size_t)>& fits) {
        std::vector<std::size_t> fitting;
        for (std::size_t i = 0; i < count; ++i) {
            if (fits(i)) fitting.push_back(i);
        }
        if (fitting.empty()) return std::nullopt;
        return fitting[static_cast<std::size_t>(
            Whole(0, static_cast<std::int64_t>(fitting.size()) - 1))];
    }

private:
    std::mt19937 rng_;
};

bool Has(const std::vector<TimingFault>& faults, TimingFault fault) {
    return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

bool AtAJoin(TimingFault f) {
    return f == TimingFault::EndsApart || f == TimingFault::Splice || f == TimingFault::JumpAhead ||
           f == TimingFault::JumpBack;
}

bool NeedsJoin(TimingFault f) {
    return AtAJoin(f) || f == TimingFault::Join || f == TimingFault::PartWithoutSound ||
           f == TimingFault::PartWithoutPictures;
}

// Lays the faults out over parts; false when they do not fit together.
bool Build(TimingCase& c, Drawer& draw) {
    const std::vector<TimingFault>& faults = c.faults;
    int joinFaults = 0;
    bool needsJoin = false;
    for (TimingFault f : faults) {
        joinFaults += AtAJoin(f) ? 1 : 0;
        needsJoin = needsJoin || NeedsJoin(f);
    }
    std::size_t count = 1;
    if (joinFaults >= 2 || (Has(faults, TimingFault::PartWithoutSound) &&
                            Has(faults, TimingFault::PartWithoutPictures))) {
        count = 3;
    } else if (needsJoin) {
        count = static_cast<std::size_t>(draw.Whole(2, 3));
    } else if (Has(faults, TimingFault::LateSound) && Has(faults, TimingFault::EarlySound)) {
        count = 2;
    }
    std::vector<Shape> shapes(count);
    for (Shape& s : shapes) s.ticks = 50 + 10 * draw.Whole(0, 3);

    // Joins: join j lies between part j and part j + 1; the last part's end is its own.
    if (Has(faults, TimingFault::SoundEndsEarly)) {
        Shape& last = shapes.back();
        last.endShift = -draw.On(0.1, 1.0, kSoundStartGrid);
        last.endTaken = last.streamsTaken = true;
    }
    std::vector<std::optional<TimingFault>> joins(count - 1);
    for (TimingFault f : faults) {
        if (!AtAJoin(f)) continue;
        const auto j = draw.Pick(joins.size(), [&](std::size_t i) {
            return !joins[i] && (f != TimingFault::EndsApart || !shapes[i].endTaken);
        });
        if (!j) return false;
        joins[*j] = f;
        if (f == TimingFault::EndsApart) {
            Shape& s = shapes[*j];
            s.endShift = draw.On(0.1, 0.5, kSoundStartGrid) * (draw.Chance(0.5) ? 1 : -1);
            s.endTaken = s.streamsTaken = true;
        }
    }
    // The number each part carries: a splice after a join takes the next.
    auto mark = [&](std::size_t i) {
        std::size_t splices = 0;
        for (std::size_t j = 0; j < i; ++j) splices += joins[j] == TimingFault::Splice ? 1 : 0;
        return std::to_string(i + 1 + splices);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Shape& s = shapes[i];
        if (s.endShift == 0) continue;
        c.details.push_back("part " + mark(i) + "'s sound ends " + Seconds(std::llabs(s.endShift)) +
                            (s.endShift > 0 ? " after" : " before") + " its pictures");
    }

    for (TimingFault f : {TimingFault::LateSound, TimingFault::EarlySound}) {
        if (!Has(faults, f)) continue;
        const auto i = draw.Pick(count, [&](std::size_t i) { return !shapes[i].startTaken; });
        if (!i) return false;
        Shape& s = shapes[*i];
        s.startTaken = s.streamsTaken = true;
        if (f == TimingFault::LateSound) {
            s.soundLate = draw.On(0.1, 1.0, kSoundStartGrid);
        } else {
            s.soundEarly = draw.On(0.12, 1.0, kTick);
        }
        c.details.push_back("part " + mark(*i) + "'s sound starts " +
                            Seconds(s.soundLate + s.soundEarly) +
                            (s.soundLate ? " after" : " before") + " its pictures");
    }
    for (TimingFault f : {TimingFault::PartWithoutSound, TimingFault::PartWithoutPictures}) {
        if (!Has(faults, f)) continue;
        const bool sound = f == TimingFault::PartWithoutSound;
        const auto i = draw.Pick(count, [&](std::size_t i) {
            if (shapes[i].streamsTaken) return false;
            for (std::size_t k = 0; k < count; ++k) {
                if (k != i && (sound ? shapes[k].sound : shapes[k].pictures)) return true;
            }
            return false;
        });
        if (!i) return false;
        (sound ? shapes[*i].sound : shapes[*i].pictures) = false;
        shapes[*i].streamsTaken = true;
        c.details.push_back("part " + mark(*i) + " has no " + (sound ? "sound" : "pictures"));
    }
    if (Has(faults, TimingFault::Hole)) {
        const std::size_t i = *draw.Pick(count, [](std::size_t) { return true; });
        Shape& s = shapes[i];
        s.holeTicks = draw.Whole(13, 75);
        // Well inside the part: 0.4 s after its pictures and a late sound start, 0.4 s before
        // its end and the end of a sound that ends early.
        const std::int64_t earliest = std::max<std::int64_t>(10, s.soundLate / kTick + 11);
        const std::int64_t soundShort = (std::max<std::int64_t>(0, -s.endShift) + kTick - 1) /
                                        kTick;
        s.ticks = std::max(s.ticks, earliest + 10 + soundShort);
        s.holeAt = draw.Whole(earliest, s.ticks - 10 - soundShort);
        c.details.push_back("a hole of " + Seconds(s.holeTicks * kTick) + " at " +
                            Seconds(s.soundEarly + s.holeAt * kTick) + " in part " + mark(i));
    }

    // The parts in their order, a splice after the part before its join.
    std::vector<Shape> ordered;
    std::vector<std::optional<TimingFault>> before;  // what lies between a part and the one before
    for (std::size_t i = 0; i < count; ++i) {
        before.push_back(i > 0 ? joins[i - 1] : std::nullopt);
        ordered.push_back(shapes[i]);
        if (i + 1 < count && joins[i] == TimingFault::Splice) {
            Shape splice;
            splice.ticks = draw.Whole(5, 22);
            splice.splice = true;
            ordered.push_back(splice);
            before.push_back(TimingFault::Splice);
        }
    }
    const std::int64_t frame = FrameOf(c.codec);
    for (std::size_t i = 0; i < ordered.size(); ++i)
        c.parts.push_back(LayOut(ordered[i], static_cast<int>(i) + 1, frame));

    // Clocks: every part's starts where the one before's did, unless a jump or a splice says
    // otherwise. A jump back starts from a clock far on (FFmpeg takes a time more than 60 s
    // before a stream's first for one that wrapped past 2^33 ticks, and unwraps it to a jump of
    // a day ahead) or a little on (a jump back as it is).
    const double backBy = !Has(faults, TimingFault::JumpBack) ? 0
                          : draw.Chance(0.5)                  ? 5000
                                                              : std::round(draw.Uniform(40, 60));
    c.parts[0].clock = backBy;
    for (std::size_t i = 1; i < c.parts.size(); ++i) {
        TimingPart& part = c.parts[i];
        const TimingPart& previous = c.parts[i - 1];
        const std::string number = std::to_string(i + 1);
        const std::string previousNumber = std::to_string(i);
        if (part.splice) {
            const double away = std::round(draw.Uniform(30, 600));
            const bool back = previous.clock > 1000 && draw.Chance(0.5);
            part.clock = previous.clock + (back ? -away : away);
            c.details.push_back("part " + number + " is a splice of " + Seconds(part.Extent()) +
                                (c.container == TimingContainer::Transport
                                     ? " on a clock " + std::to_string(static_cast<int>(away)) +
                                           " s " + (back ? "behind" : "ahead")
                                     : std::string()));
        } else if (previous.splice) {
            // The first stretch's clock runs on across the splice.
            const TimingPart& stretch = c.parts[i - 2];
            part.clock = stretch.clock +
                         static_cast<double>(stretch.Extent() + previous.Extent()) / kMarkRate;
        } else if (before[i] == TimingFault::JumpAhead) {
            const double ahead = draw.Chance(0.5) ? 20 : 3600;
            part.clock = previous.clock + ahead;
            part.discontinuity = true;
            c.details.push_back("part " + number + "'s clock starts " +
                                std::to_string(static_cast<int>(ahead)) + " s after part " +
                                previousNumber + "'s, flagged");
        } else if (before[i] == TimingFault::JumpBack) {
            part.clock = previous.clock - backBy;
            part.discontinuity = draw.Chance(0.5);
            c.details.push_back("part " + number + "'s clock starts " +
                                std::to_string(static_cast<int>(backBy)) + " s before part " +
                                previousNumber + "'s" + (part.discontinuity ? ", flagged" : ""));
        } else {
            part.clock = previous.clock;
        }
    }
    if (Has(faults, TimingFault::Join)) {
        c.details.push_back(std::to_string(count) + " parts joined");
    }

    for (TimingFault f : {TimingFault::WrongSoundTime, TimingFault::WrongPictureTime}) {
        if (!Has(faults, f)) continue;
        TimingWrongTime wrong;
        wrong.sound = f == TimingFault::WrongSoundTime;
        const double p = draw.Uniform(0, 1);
        wrong.where = p < 0.2 ? 0 : p < 0.4 ? 1 : draw.Uniform(0, 1);
        const double size = std::pow(10.0, draw.Uniform(std::log10(0.1), std::log10(600.0)));
        wrong.seconds = std::round(size * 100) / 100 * (draw.Chance(0.5) ? 1 : -1);
        c.wrongTimes.push_back(wrong);
        char text[96];
        std::snprintf(text, sizeof text, "a %s header %+.2f s off (%s)",
                      wrong.sound ? "sound" : "picture", wrong.seconds,
                      wrong.where == 0   ? "the first"
                      : wrong.where == 1 ? "the last"
                                         : "amid them");
        c.details.push_back(text);
    }
    return true;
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
    }
    return "?";
}

bool AppliesToMatroska(TimingFault fault) {
    switch (fault) {
    case TimingFault::Join:
    case TimingFault::PartWithoutSound:
    case TimingFault::PartWithoutPictures:
    case TimingFault::EndsApart:
    case TimingFault::Splice:
    case TimingFault::Hole:
    case TimingFault::LateSound:
    case TimingFault::EarlySound:
    case TimingFault::SoundEndsEarly: return true;
    case TimingFault::WrongSoundTime:
    case TimingFault::WrongPictureTime:
    case TimingFault::JumpAhead:
    case TimingFault::JumpBack: return false;
    }
    return false;
}

std::int64_t TimingPart::Extent() const {
    std::int64_t end = 0;
    for (const TimingSpan& s : pictures) end = std::max(end, s.to);
    for (const TimingSpan& s : sound) end = std::max(end, s.to);
    return end;
}

std::string TimingCase::Describe() const {
    std::string text = "seed " + std::to_string(seed) + ": ";
    if (details.empty()) text += "no fault";
    for (std::size_t i = 0; i < details.size(); ++i) text += (i ? "; " : "") + details[i];
    text += container == TimingContainer::Transport ? "; transport stream" : "; Matroska";
    text += codec == TimingSoundCodec::Mp2 ? ", MP2 sound" : ", AAC sound";
    text += "; " + std::to_string(parts.size()) + " part(s), " + output + " output";
    return text;
}

std::string TimingCase::Name() const {
    std::string name = "s" + std::to_string(seed);
    if (faults.empty()) name += "_Clean";
    for (TimingFault f : faults) name += std::string("_") + TimingFaultName(f);
    name += container == TimingContainer::Transport ? "_TS" : "_MKV";
    name += "_" + output;
    return name;
}

namespace {

// With a container given, the case is drawn for it.
TimingCase Draw(unsigned seed, const std::vector<TimingFault>& faults, int count,
                std::optional<TimingContainer> container = std::nullopt) {
    Drawer draw(seed);
    for (int attempt = 0;; ++attempt) {
        TimingCase c;
        c.seed = seed;
        c.faults = faults;
        const auto kinds = static_cast<std::int64_t>(std::size(kEveryTimingFault));
        while (static_cast<int>(c.faults.size()) < count) {
            const TimingFault f = kEveryTimingFault[draw.Whole(0, kinds - 1)];
            if (!Has(c.faults, f)) c.faults.push_back(f);
        }
        c.codec = draw.Chance(0.3) ? TimingSoundCodec::Aac : TimingSoundCodec::Mp2;
        const bool matroska = std::all_of(c.faults.begin(), c.faults.end(), AppliesToMatroska);
        c.container = !c.faults.empty() && matroska && draw.Chance(0.25)
                          ? TimingContainer::Matroska
                          : TimingContainer::Transport;
        if (container) c.container = *container;
        const double p = draw.Uniform(0, 1);
        c.output = p < 0.7 ? "MP4" : p < 0.85 ? "MKV" : "AVI";
        if (Build(c, draw)) return c;
        // Faults drawn that do not fit together are drawn again; given ones always fit.
        if (count == 0 || attempt > 100) {
            std::fprintf(stderr, "timing case %u: the faults do not fit together\n", seed);
            std::abort();
        }
    }
}

}  // namespace

TimingCase DrawTimingCase(unsigned seed, std::vector<TimingFault> faults) {
    return Draw(seed, faults, 0);
}

TimingCase DrawTimingCase(unsigned seed, int count) { return Draw(seed, {}, count); }

namespace {

// The fixed cases after the two clean ones and the faults alone: faults in Matroska, where the
// content alone says where things lie, then pairs.
constexpr TimingFault kMatroskaAlone[] = {TimingFault::Hole, TimingFault::PartWithoutSound,
                                          TimingFault::EarlySound};
constexpr int kFixedPairs = 24;

}  // namespace

int FixedTimingCaseCount() {
    return 2 + static_cast<int>(std::size(kEveryTimingFault) + std::size(kMatroskaAlone)) +
           kFixedPairs;
}

TimingCase TimingCaseAt(int index) {
    const int faults = static_cast<int>(std::size(kEveryTimingFault));
    const int matroska = static_cast<int>(std::size(kMatroskaAlone));
    if (index == 0) {
        TimingCase c = DrawTimingCase(0, 0);
        c.output = "MP4";
        return c;
    }
    if (index == 1) {
        // A clean join: two equal parts, both clocks starting at the same time.
        TimingCase c;
        c.seed = 1;
        c.faults = {TimingFault::Join};
        c.details = {"2 equal parts joined"};
        Shape shape;
        shape.ticks = 60;
        for (int mark : {1, 2}) c.parts.push_back(LayOut(shape, mark, FrameOf(c.codec)));
        return c;
    }
    const auto seed = static_cast<unsigned>(index);
    if (index < 2 + faults) return DrawTimingCase(seed, {kEveryTimingFault[index - 2]});
    if (index < 2 + faults + matroska) {
        return Draw(seed, {kMatroskaAlone[index - 2 - faults]}, 0, TimingContainer::Matroska);
    }
    if (index < FixedTimingCaseCount()) return DrawTimingCase(seed, 2);
    // On demand: one fault in four cases, two in the others.
    const char* first = std::getenv("REELSMITH_TIMING_FIRST_SEED");
    const auto drawn = static_cast<unsigned>((first ? std::atoi(first) : 1000) + index -
                                             FixedTimingCaseCount());
    return DrawTimingCase(drawn, drawn % 4 == 0 ? 1 : 2);
}

int ExtraTimingCaseCount() {
    const char* more = std::getenv("REELSMITH_TIMING_CASES");
    return more ? std::max(0, std::atoi(more)) : 0;
}

double TimingTruth::PartStart(int mark) const {
    const auto found = partStarts.find(mark);
    return found != partStarts.end() ? found->second : 0;
}

TimingTruth TruthOf(const TimingCase& c) {
    TimingTruth truth;
    // Sound stretches on the timeline, and the clip each is coded in: a transport stream's parts
    // are clips of their own, a Matroska case one clip.
    struct Coded {
        int part;
        std::int64_t from, to;
        std::size_t clip;
    };
    std::vector<Coded> coded;
    std::int64_t start = 0;
    for (std::size_t k = 0; k < c.parts.size(); ++k) {
        const TimingPart& part = c.parts[k];
        truth.partStarts[part.mark] = static_cast<double>(start) / kMarkRate;
        for (const TimingSpan& s : part.pictures) {
            for (std::int64_t t = s.from; t < s.to; t += kTick) {
                truth.pictures.push_back({{part.mark, static_cast<int>(t / kTick)},
                                          static_cast<double>(start + t) / kMarkRate});
            }
        }
        const std::size_t clip = c.container == TimingContainer::Transport ? k : 0;
        for (const TimingSpan& s : part.sound)
            coded.push_back({part.mark, start + s.from, start + s.to, clip});
        start += part.Extent();
    }
    truth.length = static_cast<double>(start) / kMarkRate;
    // An encoder's start-up delay carries the last samples before a gap over to the frame after
    // it: before a gap within a clip the tone stops a little early, so that what is carried over
    // is silence.
    const std::int64_t frame = FrameOf(c.codec);
    const std::int64_t carried = c.codec == TimingSoundCodec::Mp2 ? frame : 2 * frame;
    for (std::size_t i = 0; i < coded.size(); ++i) {
        std::int64_t to = coded[i].to;
        if (i + 1 < coded.size() && coded[i + 1].clip == coded[i].clip &&
            coded[i + 1].from > to + frame)
            to = std::max(coded[i].from, to - carried);
        truth.sound.push_back({coded[i].part, static_cast<double>(coded[i].from) / kMarkRate,
                               static_cast<double>(to) / kMarkRate});
    }
    return truth;
}

}  // namespace test
