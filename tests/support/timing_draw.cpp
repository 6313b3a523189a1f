#include "tests/support/timing_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace test {

namespace {

constexpr std::int64_t kTick = kMarkRate / kMarkFps;  // one picture, 1920 samples
// The grid every stretch of sound starts on: sound ends on the pictures' grid whenever it is the
// last stream of its part, which the gcd of a codec frame and a tick allows from such a start.
constexpr std::int64_t kSoundStartGrid = 384;
// The longest part the sound's marks can name.
constexpr std::int64_t kLongestPart = kMostQuarters * kMarkRate / 4;
// The least a part's sound lasts where a fault leaves it some.
constexpr std::int64_t kLeastSound = 5 * kTick;
// Jumps ahead at a join on either side of the ten seconds past which a format's clock counts as
// starting again, so far from them that no stream's own jump crosses them (a part's streams end
// up to a second apart).
constexpr double kShortestJump = 5;
constexpr double kLongestShortJump = 8.5;
constexpr double kShortestLongJump = 11.5;
constexpr double kLongestJump = 30;
// Where a part's clock starts when each is on a value of its own: far from 0, so that a jump back
// stays on the clock, and far from 2^33 ticks, so that no part's times turn over.
constexpr double kLeastOwnClock = 6000;
constexpr double kMostOwnClock = 90000;

std::string Seconds(std::int64_t samples) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(samples) / kMarkRate);
    return text;
}

std::string Time(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::int64_t TicksUp(std::int64_t samples) {
    return samples <= 0 ? 0 : (samples + kTick - 1) / kTick;
}

// What is drawn of a part before its stretches are laid out, in samples.
struct Shape {
    bool pictures = true;
    bool sound = true;
    std::int64_t ticks = 50;      // pictures, not counting a hole
    std::int64_t soundEarly = 0;  // the pictures start this much after the sound (whole ticks)
    std::int64_t soundLate = 0;   // the sound starts this much after the pictures
    std::int64_t leastSound = kLeastSound;
    std::int64_t endShift = 0;  // the sound ends this much after the pictures (or before)
    std::int64_t holeAt = -1;   // ticks after the pictures' start
    std::int64_t holeTicks = 0;
    std::int64_t padding = 0;  // its last stretch of sound ends this far into a codec frame
    bool splice = false;
    bool pastProbe = false;
    bool startTaken = false, endTaken = false, streamsTaken = false;
};

// The end of a stretch of sound from start, in whole frames: at or before target while pictures
// go on to limit, else at or after target on the pictures' grid, so that the part's extent, which
// the sound then sets, keeps the next part's pictures on the grid. A padded stretch ends amid the
// frame after its whole ones, as the tone of a recording stops anywhere.
std::int64_t SoundEnd(std::int64_t start, std::int64_t target, std::int64_t limit,
                      std::int64_t frame, std::int64_t padding) {
    const std::int64_t whole = std::max<std::int64_t>(0, (target - start) / frame) * frame;
    if (padding > 0) return start + whole + padding;
    if (target <= limit) return start + whole;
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
            const std::int64_t cut = SoundEnd(a0, h0, h0, frame, 0);
            if (cut > a0) part.sound.push_back({a0, cut});
            part.sound.push_back({h1, SoundEnd(h1, v1 + s.endShift, limit, frame, s.padding)});
        } else {
            part.sound.push_back({a0, SoundEnd(a0, v1 + s.endShift, limit, frame, s.padding)});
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
    // A size from low to high, as likely in every decade.
    double Spread(double low, double high) {
        return std::exp(Uniform(std::log(low), std::log(high)));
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
    // One of the choices by their weights.
    template <typename T>
    T Weighted(const std::vector<std::pair<T, double>>& choices) {
        double total = 0;
        for (const auto& c : choices) total += c.second;
        double at = Uniform(0, total);
        for (const auto& c : choices) {
            if (at < c.second) return c.first;
            at -= c.second;
        }
        return choices.back().first;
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

// Faults that need a part's sound.
bool NeedsSound(TimingFault f) {
    return f == TimingFault::PartWithoutPictures || f == TimingFault::EndsApart ||
           f == TimingFault::WrongSoundTime || f == TimingFault::LateSound ||
           f == TimingFault::EarlySound || f == TimingFault::SoundEndsEarly ||
           f == TimingFault::SoundPastProbe;
}

bool HasClock(TimingContainer container) {
    return container == TimingContainer::Transport || container == TimingContainer::Program;
}

// The times of a stream's packets in the made file by the truth, in order: one a picture, one a
// frame of sound.
std::vector<double> PacketTimes(const TimingCase& c, const TimingTruth& truth, bool sound) {
    std::vector<double> times;
    if (!sound) {
        for (const TruthPicture& p : truth.pictures) times.push_back(p.time);
    } else {
        const std::int64_t frame = TimingSoundFrame(c.codec);
        for (const TimingPart& part : c.parts) {
            const double start = truth.PartStart(part.mark);
            for (const TimingSpan& s : part.sound) {
                for (std::int64_t t = s.from; t < s.to; t += frame)
                    times.push_back(start + static_cast<double>(t) / kMarkRate);
            }
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}

class Builder {
public:
    // With padded, each file's last frame of sound ends amid a codec frame.
    Builder(TimingCase& c, Drawer& draw, const TimingWishes& wishes, bool padded)
        : c_(c), draw_(draw), wishes_(wishes), padded_(padded) {}

    // Lays the faults out over parts, with sound in none when noSound; false when they do not fit
    // together.
    bool Build(bool noSound) {
        noSound_ = noSound;
        if (!DrawParts()) return false;
        if (!PlaceFaults()) return false;
        LengthenForSound();
        if (Has(c_.faults, TimingFault::Hole) && !PlaceHole()) return false;
        for (const Shape& s : shapes_) {
            const std::int64_t pictures = s.soundEarly / kTick + s.ticks + s.holeTicks;
            const std::int64_t extent = s.soundEarly + pictures * kTick +
                                        std::max<std::int64_t>(0, s.endShift) +
                                        TimingSoundFrame(c_.codec);
            if (pictures > kMostPictureNumber || extent > kLongestPart) return false;
        }
        Order();
        if (static_cast<int>(c_.parts.size()) > kMostMarkedParts) return false;
        Clocks();
        return WrongTimes();
    }

private:
    std::string Mark(std::size_t i) const {
        std::size_t splices = 0;
        for (std::size_t j = 0; j < i; ++j) splices += joins_[j] == TimingFault::Splice ? 1 : 0;
        return std::to_string(i + 1 + splices);
    }

    bool DrawParts() {
        const std::vector<TimingFault>& faults = c_.faults;
        int joinFaults = 0;
        bool needsJoin = false;
        for (TimingFault f : faults) {
            joinFaults += AtAJoin(f) ? 1 : 0;
            needsJoin = needsJoin || NeedsJoin(f);
        }
        std::size_t least = 1;
        if (joinFaults >= 2 || (Has(faults, TimingFault::PartWithoutSound) &&
                                Has(faults, TimingFault::PartWithoutPictures))) {
            least = 3;
        } else if (needsJoin) {
            least = 2;
        }
        const std::size_t starts = (Has(faults, TimingFault::LateSound) ? 1 : 0) +
                                   (Has(faults, TimingFault::EarlySound) ? 1 : 0) +
                                   (Has(faults, TimingFault::SoundPastProbe) ? 1 : 0);
        least = std::max(least, starts);
        std::size_t count = least;
        bool many = false;
        if (!wishes_.partSeconds.empty()) {
            count = wishes_.partSeconds.size();
            if (count < least) return false;
        } else if (needsJoin || draw_.Chance(0.08)) {
            many = draw_.Chance(0.15);
            count = std::max<std::size_t>(
                least, static_cast<std::size_t>(many ? draw_.Whole(4, 20) : draw_.Whole(2, 3)));
        }
        shapes_.assign(count, Shape{});
        for (std::size_t i = 0; i < count; ++i) {
            Shape& s = shapes_[i];
            if (!wishes_.partSeconds.empty()) {
                s.ticks = std::max<std::int64_t>(1,
                                                 std::llround(wishes_.partSeconds[i] * kMarkFps));
            } else if (many) {
                s.ticks = draw_.Whole(5, 20);
            } else {
                s.ticks = std::llround(draw_.Spread(5, wishes_.longestPart * kMarkFps));
            }
            s.sound = !noSound_;
        }
        joins_.assign(count - 1, std::nullopt);
        jumps_.assign(count - 1, 0);
        return true;
    }

    bool PlaceFaults() {
        const std::vector<TimingFault>& faults = c_.faults;
        const std::size_t count = shapes_.size();
        if (Has(faults, TimingFault::SoundEndsEarly)) {
            Shape& last = shapes_.back();
            last.endShift = -draw_.On(0.1, 1.0, kSoundStartGrid);
            last.endTaken = last.streamsTaken = true;
        }
        for (TimingFault f : faults) {
            if (!AtAJoin(f)) continue;
            const auto j = draw_.Pick(joins_.size(), [&](std::size_t i) {
                return !joins_[i] && (f != TimingFault::EndsApart || !shapes_[i].endTaken);
            });
            if (!j) return false;
            joins_[*j] = f;
            if (f == TimingFault::EndsApart) {
                Shape& s = shapes_[*j];
                s.endShift = draw_.On(0.1, 0.5, kSoundStartGrid) * (draw_.Chance(0.5) ? 1 : -1);
                s.endTaken = s.streamsTaken = true;
            } else if (f == TimingFault::JumpAhead) {
                double jump = wishes_.jumpAhead.value_or(0);
                if (!wishes_.jumpAhead) {
                    const double p = draw_.Uniform(0, 1);
                    jump = p < 0.3    ? draw_.Uniform(kShortestJump, kLongestShortJump)
                           : p < 0.65 ? draw_.Uniform(kShortestLongJump, kLongestJump)
                           : p < 0.85 ? 20
                                      : 3600;
                }
                jumps_[*j] = static_cast<double>(std::llround(jump * kMarkFps)) / kMarkFps;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Shape& s = shapes_[i];
            if (s.endShift == 0) continue;
            c_.details.push_back("part " + Mark(i) + "'s sound ends " +
                                 Seconds(std::llabs(s.endShift)) +
                                 (s.endShift > 0 ? " after" : " before") + " its pictures");
        }
        if (Has(faults, TimingFault::SoundPastProbe)) {
            // The first part, so that no sound before it tells the demuxer what the sound is.
            Shape& s = shapes_.front();
            s.soundLate = draw_.On(6, 12, kSoundStartGrid);
            s.leastSound = draw_.On(0.5, 2, kTick);
            s.pastProbe = s.startTaken = s.streamsTaken = true;
            c_.details.push_back("part 1's sound starts " + Seconds(s.soundLate) +
                                 " after its pictures, past the demuxer's probe");
        }
        for (TimingFault f : {TimingFault::LateSound, TimingFault::EarlySound}) {
            if (!Has(faults, f)) continue;
            const auto i = draw_.Pick(count, [&](std::size_t i) { return !shapes_[i].startTaken; });
            if (!i) return false;
            Shape& s = shapes_[*i];
            s.startTaken = s.streamsTaken = true;
            if (f == TimingFault::LateSound) {
                s.soundLate = draw_.On(0.1, 1.0, kSoundStartGrid);
            } else {
                s.soundEarly = draw_.On(0.12, 1.0, kTick);
            }
            c_.details.push_back("part " + Mark(*i) + "'s sound starts " +
                                 Seconds(s.soundLate + s.soundEarly) +
                                 (s.soundLate ? " after" : " before") + " its pictures");
        }
        for (TimingFault f : {TimingFault::PartWithoutSound, TimingFault::PartWithoutPictures}) {
            if (!Has(faults, f)) continue;
            const bool sound = f == TimingFault::PartWithoutSound;
            const auto i = draw_.Pick(count, [&](std::size_t i) {
                if (shapes_[i].streamsTaken) return false;
                for (std::size_t k = 0; k < count; ++k) {
                    if (k != i && (sound ? shapes_[k].sound : shapes_[k].pictures)) return true;
                }
                return false;
            });
            if (!i) return false;
            (sound ? shapes_[*i].sound : shapes_[*i].pictures) = false;
            shapes_[*i].streamsTaken = true;
            c_.details.push_back("part " + Mark(*i) + " has no " + (sound ? "sound" : "pictures"));
        }
        // The runs of wrong times, and parts long enough to hold them: a transport stream's
        // header of sound covers up to 0.35 s.
        for (TimingFault f : {TimingFault::WrongSoundTime, TimingFault::WrongPictureTime}) {
            if (!Has(faults, f)) continue;
            const bool sound = f == TimingFault::WrongSoundTime;
            const int run = wishes_.wrongRun.value_or(
                draw_.Chance(0.6) ? 1 : static_cast<int>(draw_.Whole(2, 5)));
            runs_[sound ? 0 : 1] = run;
            const auto i = draw_.Pick(count, [&](std::size_t i) {
                return sound ? shapes_[i].sound : shapes_[i].pictures;
            });
            if (!i) return false;
            if (sound) {
                shapes_[*i].leastSound = std::max<std::int64_t>(
                    shapes_[*i].leastSound, std::llround((0.4 * (run + 1) + 0.1) * kMarkRate));
            } else {
                shapes_[*i].ticks = std::max<std::int64_t>(shapes_[*i].ticks, run + 2);
            }
        }
        return true;
    }

    // Long enough pictures for each part's sound to last as long as it must.
    void LengthenForSound() {
        for (Shape& s : shapes_) {
            s.ticks = std::max<std::int64_t>(s.ticks, 1);
            if (!s.sound) continue;
            if (!s.pictures) {
                s.ticks = std::max(s.ticks, TicksUp(s.leastSound));
                continue;
            }
            s.ticks = std::max(s.ticks,
                               TicksUp(s.leastSound + s.soundLate - s.soundEarly - s.endShift));
        }
    }

    bool PlaceHole() {
        const std::size_t count = shapes_.size();
        HolePlace place = HolePlace::Amid;
        if (wishes_.hole) {
            place = *wishes_.hole;
        } else {
            const double p = draw_.Uniform(0, 1);
            place = p < 0.3    ? HolePlace::FirstSecond
                    : p < 0.5  ? HolePlace::AfterJoin
                    : p < 0.75 ? HolePlace::NearEnd
                               : HolePlace::Amid;
        }
        if (place == HolePlace::AfterJoin && count == 1) place = HolePlace::FirstSecond;
        // Where the sound runs before and after the hole, so that the hole is one of both.
        const auto least = [](const Shape& s) {
            return s.sound && s.soundLate > 0 ? TicksUp(s.soundLate) + 3 : 1;
        };
        const auto leastAfter = [](const Shape& s) {
            return s.sound ? std::max<std::int64_t>(1, TicksUp(-s.endShift) + 3) : 1;
        };
        const auto i = draw_.Pick(count, [&](std::size_t i) {
            const Shape& s = shapes_[i];
            if (s.pastProbe || (place == HolePlace::AfterJoin && i == 0)) return false;
            if (place == HolePlace::FirstSecond) return least(s) <= 24;
            if (place == HolePlace::AfterJoin) return least(s) <= 5;
            return true;
        });
        if (!i) return false;
        Shape& s = shapes_[*i];
        s.holeTicks = draw_.Whole(13, 75);
        const std::int64_t lo = least(s), after = leastAfter(s);
        const char* where = "";
        switch (place) {
        case HolePlace::FirstSecond:
            s.holeAt = draw_.Whole(lo, 24);
            where = "in the first second";
            break;
        case HolePlace::AfterJoin:
            s.holeAt = draw_.Whole(lo, 5);
            where = "right after the join";
            break;
        case HolePlace::NearEnd: {
            const std::int64_t last = draw_.Whole(after, std::max<std::int64_t>(after, 12));
            s.ticks = std::max(s.ticks, lo + last);
            s.holeAt = s.ticks - last;
            where = "near the end";
            break;
        }
        case HolePlace::Amid: {
            const std::int64_t from = std::max<std::int64_t>(lo, 10);
            const std::int64_t before = std::max<std::int64_t>(after, 10);
            s.ticks = std::max(s.ticks, from + before);
            s.holeAt = draw_.Whole(from, s.ticks - before);
            where = "amid";
            break;
        }
        }
        s.ticks = std::max(s.ticks, s.holeAt + after);
        c_.details.push_back("a hole of " + Seconds(s.holeTicks * kTick) + " at " +
                             Seconds(s.soundEarly + s.holeAt * kTick) + " in part " + Mark(*i) +
                             " (" + where + ")");
        return true;
    }

    // The parts in their order, a splice after the part before its join.
    void Order() {
        const std::int64_t frame = TimingSoundFrame(c_.codec);
        std::vector<Shape> ordered;
        before_.clear();
        for (std::size_t i = 0; i < shapes_.size(); ++i) {
            before_.push_back(i > 0 ? joins_[i - 1] : std::nullopt);
            jumpBefore_.push_back(i > 0 ? jumps_[i - 1] : 0);
            ordered.push_back(shapes_[i]);
            if (i + 1 < shapes_.size() && joins_[i] == TimingFault::Splice) {
                Shape splice;
                splice.ticks = draw_.Whole(5, 22);
                splice.splice = true;
                splice.sound = !noSound_;
                ordered.push_back(splice);
                before_.push_back(TimingFault::Splice);
                jumpBefore_.push_back(0);
            }
        }
        // A file's last frame of sound is padded where the encoder stops amid one: each part's,
        // or the one file's last.
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (padded_ && ordered[i].sound &&
                (EachPartAFile(c_.container) || i + 1 == ordered.size()))
                ordered[i].padding = draw_.Whole(1, frame / kTimingSoundGrid - 1) *
                                     kTimingSoundGrid;
        }
        for (std::size_t i = 0; i < ordered.size(); ++i)
            c_.parts.push_back(LayOut(ordered[i], static_cast<int>(i) + 1, frame));
        if (padded_) c_.details.push_back("the sound's last frames padded");
        if (Has(c_.faults, TimingFault::Join) || c_.parts.size() > 1)
            c_.details.push_back(std::to_string(c_.parts.size()) + " parts joined");
    }

    double OwnClock(double continuation) {
        for (;;) {
            const double clock = std::round(draw_.Uniform(kLeastOwnClock, kMostOwnClock));
            // Far from where the clock before would go on: not a jump a format may keep.
            if (std::fabs(clock - continuation) > 60) return clock;
        }
    }

    // Every part's clock starts where the one before's did (each recording's clock starts alike),
    // or on a value of its own, unless a jump or a splice says otherwise. A jump back starts from
    // a clock far on (FFmpeg takes a time more than 60 s before a stream's first for one that
    // wrapped past 2^33 ticks, and unwraps it to a jump of a day ahead) or a little on (a jump
    // back as it is).
    void Clocks() {
        if (!HasClock(c_.container)) {
            for (const TimingPart& part : c_.parts) {
                if (part.splice) {
                    c_.details.push_back("part " + std::to_string(part.mark) + " is a splice of " +
                                         Seconds(part.Extent()));
                }
            }
            return;
        }
        // Only a transport stream says where its clock broke.
        const bool flags = c_.container == TimingContainer::Transport;
        const bool own = c_.parts.size() > 1 &&
                         wishes_.unrelatedClocks.value_or(draw_.Chance(0.35));
        const double backBy = !Has(c_.faults, TimingFault::JumpBack) ? 0
                              : draw_.Chance(0.5)                    ? 5000
                                                  : std::round(draw_.Uniform(40, 60));
        c_.parts[0].clock = own ? OwnClock(-1000) : backBy;
        for (std::size_t i = 1; i < c_.parts.size(); ++i) {
            TimingPart& part = c_.parts[i];
            const TimingPart& previous = c_.parts[i - 1];
            const double previousEnd = previous.clock +
                                       static_cast<double>(previous.Extent()) / kMarkRate;
            const std::string number = std::to_string(i + 1);
            const std::string previousNumber = std::to_string(i);
            if (part.splice) {
                const double away = std::round(draw_.Uniform(30, 600));
                const bool back = previous.clock > 1000 && draw_.Chance(0.5);
                part.clock = previous.clock + (back ? -away : away);
                c_.details.push_back("part " + number + " is a splice of " +
                                     Seconds(part.Extent()) + " on a clock " +
                                     std::to_string(static_cast<int>(away)) + " s " +
                                     (back ? "behind" : "ahead"));
            } else if (previous.splice) {
                // The first stretch's clock runs on across the splice.
                const TimingPart& stretch = c_.parts[i - 2];
                part.clock = stretch.clock +
                             static_cast<double>(stretch.Extent() + previous.Extent()) / kMarkRate;
            } else if (before_[i] == TimingFault::JumpAhead) {
                const double jump = jumpBefore_[i];
                part.clock = previousEnd + jump;
                // Short of ten seconds the clock ran on: a hole, as any reader takes it.
                const bool ranOn = jump < 10;
                if (ranOn) part.ranOn = std::llround(jump * kMarkRate);
                part.discontinuity = !ranOn && flags;
                c_.details.push_back("part " + number + "'s clock starts " + Time(jump) +
                                     " after part " + previousNumber + "'s end" +
                                     (ranOn                ? ", a hole"
                                      : part.discontinuity ? ", flagged"
                                                           : ""));
            } else if (before_[i] == TimingFault::JumpBack) {
                part.clock = previous.clock - backBy;
                part.discontinuity = draw_.Chance(0.5) && flags;
                c_.details.push_back("part " + number + "'s clock starts " +
                                     std::to_string(static_cast<int>(backBy)) + " s before part " +
                                     previousNumber + "'s" +
                                     (part.discontinuity ? ", flagged" : ""));
            } else {
                part.clock = own ? OwnClock(previousEnd) : previous.clock;
            }
        }
        if (c_.parts.size() > 1)
            c_.details.push_back(own ? "each part's clock on a value of its own"
                                     : "each part's clock starting alike");
    }

    bool WrongTimes() {
        const bool packets = !HasClock(c_.container);
        const TimingTruth truth = TruthOf(c_);
        double sound = 0;
        for (const TruthSound& s : truth.sound) sound += s.to - s.from;
        for (TimingFault f : {TimingFault::WrongSoundTime, TimingFault::WrongPictureTime}) {
            if (!Has(c_.faults, f)) continue;
            TimingWrongTime wrong;
            wrong.sound = f == TimingFault::WrongSoundTime;
            wrong.run = runs_[wrong.sound ? 0 : 1];
            if (wrong.sound ? sound < 0.4 * (wrong.run + 1)
                            : truth.pictures.size() < static_cast<std::size_t>(wrong.run) + 2)
                return false;
            const double p = draw_.Uniform(0, 1);
            wrong.where = p < 0.2 ? 0 : p < 0.4 ? 1 : draw_.Uniform(0, 1);
            if (c_.container == TimingContainer::Mp4) {
                // FFmpeg's MP4 muxer lets a track's first packet say where the track starts:
                // the first picture keeps its time.
                const auto n = static_cast<double>(truth.pictures.size()) - wrong.run;
                wrong.where = std::max(wrong.where, 1 / n);
            }
            double size = std::round(draw_.Spread(0.1, 600) * 100) / 100;
            bool later = draw_.Chance(0.5);
            if (c_.container == TimingContainer::Mp4) later = true;
            if (c_.container == TimingContainer::Matroska && !later) {
                // Matroska stores no time before its start.
                const std::vector<double> times = PacketTimes(c_, truth, wrong.sound);
                const auto n = static_cast<double>(times.size()) - wrong.run;
                if (n < 1) return false;
                const double first = times[static_cast<std::size_t>(std::lround(wrong.where * n))];
                const double room = std::floor((first - 0.2) * 100) / 100;
                if (room < 0.1) {
                    later = true;
                } else {
                    size = std::min(size, room);
                }
            }
            wrong.seconds = later ? size : -size;
            c_.wrongTimes.push_back(wrong);
            char text[128];
            const char* unit = packets ? "packet" : "header";
            if (wrong.run == 1) {
                std::snprintf(text, sizeof text, "a %s %s's times %+.2f s off (%s)",
                              wrong.sound ? "sound" : "picture", unit, wrong.seconds,
                              wrong.where == 0   ? "the first"
                              : wrong.where == 1 ? "the last"
                                                 : "amid them");
            } else {
                std::snprintf(text, sizeof text, "the times of %d %s %ss in a row %+.2f s off (%s)",
                              wrong.run, wrong.sound ? "sound" : "picture", unit, wrong.seconds,
                              wrong.where == 0   ? "the first"
                              : wrong.where == 1 ? "the last"
                                                 : "amid them");
            }
            c_.details.push_back(text);
        }
        return true;
    }

    TimingCase& c_;
    Drawer& draw_;
    const TimingWishes& wishes_;
    const bool padded_;
    bool noSound_ = false;
    std::vector<Shape> shapes_;
    // Join j lies between part j and part j + 1; the fault at it, and a jump ahead's size.
    std::vector<std::optional<TimingFault>> joins_;
    std::vector<double> jumps_;
    // By the parts in their order: what lies between a part and the one before.
    std::vector<std::optional<TimingFault>> before_;
    std::vector<double> jumpBefore_;
    int runs_[2] = {1, 1};  // of wrong sound times, of wrong picture times
};

// The containers that carry every fault, with how often each is drawn.
std::vector<std::pair<TimingContainer, double>> Carriers(const std::vector<TimingFault>& faults) {
    const std::pair<TimingContainer, double> all[] = {
        {TimingContainer::Transport, 40}, {TimingContainer::Program, 15},
        {TimingContainer::Matroska, 15},  {TimingContainer::Mp4, 15},
        {TimingContainer::Ogg, 15},
    };
    std::vector<std::pair<TimingContainer, double>> carriers;
    for (const auto& c : all) {
        bool carries = true;
        for (TimingFault f : faults) carries = carries && CarriesFault(c.first, f);
        if (carries) carriers.push_back(c);
    }
    return carriers;
}

}  // namespace

TimingCase DrawTimingCase(unsigned seed, const std::vector<TimingFault>& faults, int count,
                          const TimingWishes& wishes) {
    Drawer draw(seed);
    for (int attempt = 0; attempt < 200; ++attempt) {
        TimingCase c;
        c.seed = seed;
        c.faults = faults;
        const auto kinds = static_cast<std::int64_t>(std::size(kEveryTimingFault));
        while (static_cast<int>(c.faults.size()) < count) {
            const TimingFault f = kEveryTimingFault[draw.Whole(0, kinds - 1)];
            if (!Has(c.faults, f) && !Has(wishes.never, f)) c.faults.push_back(f);
        }
        const auto carriers = Carriers(c.faults);
        if (carriers.empty()) continue;
        c.container = draw.Weighted(carriers);
        if (wishes.container) {
            c.container = *wishes.container;
            const bool carried = std::any_of(carriers.begin(), carriers.end(),
                                             [&](const auto& k) { return k.first == c.container; });
            if (!carried) continue;
        }
        // A chain of pictures alone is drawn among Ogg files.
        const bool noSound = wishes.noSound.value_or(c.container == TimingContainer::Ogg &&
                                                     draw.Chance(0.3));
        if (noSound && std::any_of(c.faults.begin(), c.faults.end(), NeedsSound)) continue;

        switch (c.container) {
        case TimingContainer::Transport:
        case TimingContainer::Matroska:
            c.codec = draw.Chance(0.4) ? TimingSoundCodec::Aac : TimingSoundCodec::Mp2;
            break;
        case TimingContainer::Mp4:
            c.codec = draw.Chance(0.7) ? TimingSoundCodec::Aac : TimingSoundCodec::Mp2;
            break;
        case TimingContainer::Program: c.codec = TimingSoundCodec::Mp2; break;
        case TimingContainer::Ogg: c.codec = TimingSoundCodec::Vorbis; break;
        }
        if (wishes.codec) c.codec = *wishes.codec;
        c.channels = wishes.channels.value_or(draw.Chance(0.3) ? 1 : 2);
        const double p = draw.Uniform(0, 1);
        switch (c.container) {
        case TimingContainer::Ogg: c.bFrames = 0; break;  // Theora codes none
        case TimingContainer::Program: c.bFrames = p < 0.5 ? 0 : 2; break;
        default: c.bFrames = p < 0.5 ? 0 : p < 0.8 ? 2 : 3; break;
        }
        if (wishes.bFrames) c.bFrames = *wishes.bFrames;
        c.busyPictures = wishes.busyPictures.value_or(draw.Chance(0.3));
        c.keyInterval = c.busyPictures ? static_cast<int>(draw.Whole(4, 60)) : kMarkFps;
        const double o = draw.Uniform(0, 1);
        c.output = wishes.output.value_or(o < 0.7 ? "MP4" : o < 0.85 ? "MKV" : "AVI");

        const bool padded = c.codec != TimingSoundCodec::Vorbis && !noSound &&
                            wishes.padded.value_or(draw.Chance(0.4));
        Builder builder(c, draw, wishes, padded);
        if (builder.Build(noSound)) return c;
    }
    std::fprintf(stderr, "timing case %u: the faults and the wishes do not fit together\n", seed);
    std::abort();
}

}  // namespace test
