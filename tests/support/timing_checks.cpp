#include "tests/support/timing_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace test {

namespace {

// Lines of one kind beyond these are counted, not written.
constexpr std::size_t kLinesOfAKind = 3;

struct Stretch {
    double from = 0;
    double to = 0;
    double Length() const { return to - from; }
};

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The stretches of [0, end) that none of the covered ones covers.
std::vector<Stretch> Uncovered(std::vector<Stretch> covered, double end) {
    std::sort(covered.begin(), covered.end(),
              [](const Stretch& a, const Stretch& b) { return a.from < b.from; });
    std::vector<Stretch> holes;
    double at = 0;
    for (const Stretch& s : covered) {
        if (s.from > at) holes.push_back({at, s.from});
        at = std::max(at, s.to);
    }
    if (end > at) holes.push_back({at, end});
    return holes;
}

// The longest of the stretches that overlaps [from, to); 0 when none does.
double LongestOverlapping(const std::vector<Stretch>& stretches, double from, double to) {
    double longest = 0;
    for (const Stretch& s : stretches) {
        if (s.from < to && from < s.to) longest = std::max(longest, s.Length());
    }
    return longest;
}

// The stretches from each time to the next, the last one to end.
std::vector<Stretch> Between(const std::vector<double>& times, double end) {
    std::vector<Stretch> stretches;
    double at = 0;
    for (double t : times) {
        if (t > at) stretches.push_back({at, t});
        at = std::max(at, t);
    }
    if (end > at) stretches.push_back({at, end});
    return stretches;
}

// "part 2 #0-24, part 3 #7"
std::string MarkRanges(const std::vector<PictureMark>& marks) {
    std::string text;
    for (std::size_t i = 0; i < marks.size();) {
        std::size_t j = i;
        while (j + 1 < marks.size() && marks[j + 1].part == marks[i].part &&
               marks[j + 1].number == marks[j].number + 1)
            ++j;
        if (!text.empty()) text += ", ";
        text += "part " + std::to_string(marks[i].part) + " #" + std::to_string(marks[i].number);
        if (j > i) text += "-" + std::to_string(marks[j].number);
        i = j + 1;
    }
    return text;
}

// Where a part's pictures or sound lie against their places: the offsets' range and the worst.
struct Offsets {
    double least = 0, most = 0;
    double worst = 0;
    std::string example;
    void Take(double offset, const std::string& what) {
        least = std::min(least, offset);
        most = std::max(most, offset);
        if (std::fabs(offset) > std::fabs(worst)) {
            worst = offset;
            example = what;
        }
    }
};

// Each part's offsets from its places, of which the typical one (the median) stands for the part.
using PartOffsets = std::map<int, std::vector<double>>;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// A change of quarter is placed between the last window of the one and the first of the next
// when at most two windows between them hold both tones.
constexpr double kChangeWindows = 3.5 * kSoundStep;

void CheckPictures(const TimingTruth& truth, const TimingMeasure& measure, double tolerance,
                   std::vector<TimingFailure>& failures, PartOffsets& typical) {
    std::map<PictureMark, double> truthTimes;
    for (const TruthPicture& p : truth.pictures) truthTimes[p.mark] = p.time;
    // Each picture where it first shows; a repeat of it shows nothing new.
    std::map<PictureMark, double> shown;
    int unreadable = 0;
    for (const MeasuredPicture& p : measure.pictures) {
        if (!p.mark) {
            if (!p.black) ++unreadable;
            continue;
        }
        auto [at, added] = shown.emplace(*p.mark, p.time);
        if (!added) at->second = std::min(at->second, p.time);
    }
    std::vector<PictureMark> missing, foreign;
    for (const TruthPicture& p : truth.pictures) {
        if (!shown.count(p.mark) && !truth.mayBeMissing.count(p.mark)) missing.push_back(p.mark);
    }
    if (!missing.empty()) {
        failures.push_back({TimingCheck::MissingPictures, static_cast<double>(missing.size()),
                            std::to_string(missing.size()) + " of " +
                                std::to_string(truth.pictures.size()) +
                                " pictures missing: " + MarkRanges(missing)});
    }
    if (unreadable > 0) {
        failures.push_back({TimingCheck::UnreadablePictures, static_cast<double>(unreadable),
                            std::to_string(unreadable) + " pictures carry no readable mark"});
    }
    std::map<int, Offsets> parts;
    for (const auto& [mark, time] : shown) {
        const auto place = truthTimes.find(mark);
        if (place == truthTimes.end()) {
            foreign.push_back(mark);
            continue;
        }
        parts[mark.part].Take(time - place->second, Format("#%.0f at %.2f s belongs at %.2f s",
                                                           mark.number, time, place->second));
        typical[mark.part].push_back(time - place->second);
    }
    if (!foreign.empty()) {
        failures.push_back({TimingCheck::ForeignPictures, static_cast<double>(foreign.size()),
                            "pictures the source does not have: " + MarkRanges(foreign)});
    }
    for (const auto& [part, o] : parts) {
        if (std::fabs(o.worst) <= tolerance) continue;
        failures.push_back(
            {TimingCheck::MisplacedPictures, std::fabs(o.worst),
             "part " + std::to_string(part) +
                 Format("'s pictures lie %+.2f..%+.2f s off their place (", o.least, o.most) +
                 o.example + ")"});
    }

    // Still pictures: from each new picture to the next, against the source's. A repeat shows
    // nothing new, nor does a black picture (what a container shows before late pictures).
    std::vector<MeasuredPicture> byTime = measure.pictures;
    std::stable_sort(
        byTime.begin(), byTime.end(),
        [](const MeasuredPicture& a, const MeasuredPicture& b) { return a.time < b.time; });
    std::vector<double> changes;
    std::optional<PictureMark> showing;
    for (const MeasuredPicture& p : byTime) {
        if (p.black || (p.mark && p.mark == showing)) continue;
        changes.push_back(p.time);
        showing = p.mark;
    }
    std::vector<double> truthChanges;
    for (const TruthPicture& p : truth.pictures) truthChanges.push_back(p.time);
    std::sort(truthChanges.begin(), truthChanges.end());
    const std::vector<Stretch> trueStills = Between(truthChanges, truth.length);
    for (const Stretch& s : Between(changes, std::max(measure.End(), truth.length))) {
        const double allowed = LongestOverlapping(trueStills, s.from, s.to);
        if (s.Length() > allowed + tolerance) {
            failures.push_back({TimingCheck::StillPictures, s.Length() - allowed,
                                Format("no new picture for %.2f s from %.2f s (the source's "
                                       "pictures stand still for %.2f s there at most)",
                                       s.Length(), s.from, allowed)});
        }
    }
}

void CheckSound(const TimingTruth& truth, const TimingMeasure& measure, double tolerance,
                std::vector<TimingFailure>& failures, PartOffsets& typical) {
    const int rate = measure.HasSound() ? measure.SoundRate() : kMarkRate;
    std::vector<float> samples = measure.Sound();
    // Time without sound up to the end of the output or of the source is silence, as far as the
    // measure keeps the sound (an output that runs on further fails on its length).
    const double covered = std::min(std::max(measure.End(), truth.length), measure.KeptSeconds());
    const auto end = static_cast<std::size_t>(std::ceil((covered + kSoundWindow) * rate));
    if (samples.size() < end) samples.resize(end, 0.0f);
    const std::vector<SoundWindow> windows = ReadSoundMarks(samples, rate);

    std::map<int, std::vector<Stretch>> partSound;
    std::vector<Stretch> allSound;
    for (const TruthSound& s : truth.sound) {
        partSound[s.part].push_back({s.from, s.to});
        allSound.push_back({s.from, s.to});
    }
    std::map<int, Offsets> parts;
    int foreign = 0;
    double firstForeign = -1;
    const SoundWindow* previous = nullptr;  // the last marked window
    for (const SoundWindow& w : windows) {
        if (w.kind != SoundWindow::Kind::Marked) continue;
        // Where the source has this part's sound of this quarter second.
        const double quarter = truth.PartStart(w.mark.part) + w.mark.quarter / 4.0;
        std::optional<double> offset;
        bool changeInside = false;
        for (const Stretch& s : partSound[w.mark.part]) {
            changeInside = changeInside ||
                           (quarter - kSoundWindow >= s.from && quarter + kSoundWindow <= s.to);
            const double from = std::max(s.from, quarter), to = std::min(s.to, quarter + 0.25);
            if (from >= to) continue;
            const double off = w.center < from ? w.center - from
                               : w.center > to ? w.center - to
                                               : 0.0;
            if (!offset || std::fabs(off) < std::fabs(*offset)) offset = off;
        }
        // Where one quarter gives way to the next within a stretch of the part's sound, the
        // change between the windows places the sound to a window's step.
        if (previous && previous->mark.part == w.mark.part &&
            previous->mark.quarter + 1 == w.mark.quarter &&
            w.center - previous->center <= kChangeWindows && changeInside) {
            typical[w.mark.part].push_back((previous->center + w.center) / 2 - quarter);
        }
        previous = &w;
        if (!offset) {
            ++foreign;
            if (firstForeign < 0) firstForeign = w.center;
            continue;
        }
        parts[w.mark.part].Take(
            *offset, Format("its quarter %.0f at %.2f s belongs at %.2f..%.2f s", w.mark.quarter,
                            w.center, quarter, quarter + 0.25));
    }
    if (foreign > 0) {
        failures.push_back({TimingCheck::ForeignSound, foreign * kSoundStep,
                            Format("%.2f s of sound the source does not have, from %.2f s",
                                   foreign * kSoundStep, firstForeign)});
    }
    for (const auto& [part, o] : parts) {
        if (std::fabs(o.worst) <= tolerance + kSoundWindow / 2) continue;
        failures.push_back(
            {TimingCheck::MisplacedSound, std::fabs(o.worst),
             "part " + std::to_string(part) +
                 Format("'s sound lies %+.2f..%+.2f s off its place (", o.least, o.most) +
                 o.example + ")"});
    }

    // Silence, and sound that is no part's, stretch by stretch of windows. Sound between two
    // holes too short to fill one window whole is not heard in any: the holes count as one.
    std::vector<Stretch> holes;
    for (const Stretch& hole : Uncovered(allSound, truth.length)) {
        if (!holes.empty() && hole.from - holes.back().to < kSoundWindow + kSoundStep) {
            holes.back().to = hole.to;
        } else {
            holes.push_back(hole);
        }
    }
    for (std::size_t i = 0; i < windows.size();) {
        std::size_t j = i;
        while (j + 1 < windows.size() && windows[j + 1].kind == windows[i].kind) ++j;
        if (windows[i].kind == SoundWindow::Kind::Silence) {
            // Silent windows are silent throughout: the silence holds them, and reaches on to
            // where the sound rises on either side; past the covered time it is not counted.
            const auto [from, to] = SilenceAround(samples, rate,
                                                  windows[i].center - kSoundWindow / 2,
                                                  windows[j].center + kSoundWindow / 2);
            const Stretch s{from, std::min(to, covered)};
            const double allowed = LongestOverlapping(holes, s.from, s.to);
            if (s.Length() > allowed + tolerance) {
                failures.push_back({TimingCheck::Silences, s.Length() - allowed,
                                    Format("silence for %.2f s from %.2f s (the source's sound "
                                           "has a hole of %.2f s there at most)",
                                           s.Length(), s.from, allowed)});
            }
        } else if (windows[i].kind == SoundWindow::Kind::Unknown) {
            // Where one tone gives way to another a window or two hold both.
            const Stretch s{windows[i].center - kSoundStep / 2, windows[j].center + kSoundStep / 2};
            if (s.Length() > tolerance + kSoundWindow) {
                failures.push_back(
                    {TimingCheck::GarbledSound, s.Length(),
                     Format("sound of no part for %.2f s from %.2f s", s.Length(), s.from)});
            }
        }
        i = j + 1;
    }
}

// A part's pictures and its sound, each where its typical offset puts it, within the tolerance
// of each other: each alone may stray by the tolerance, the two together no further apart.
void CheckTogether(const PartOffsets& pictures, const PartOffsets& sound, double tolerance,
                   std::vector<TimingFailure>& failures) {
    for (const auto& [part, pictureOffsets] : pictures) {
        const auto found = sound.find(part);
        if (found == sound.end() || pictureOffsets.empty() || found->second.empty()) continue;
        const double p = Median(pictureOffsets), s = Median(found->second);
        if (std::fabs(p - s) <= tolerance) continue;
        failures.push_back(
            {TimingCheck::PicturesApart, std::fabs(p - s),
             "part " + std::to_string(part) + Format("'s pictures lie %.2f s ", std::fabs(p - s)) +
                 (p > s ? "after" : "before") +
                 Format(" its sound (typically %+.2f s and %+.2f s off their places)", p, s)});
    }
}

}  // namespace

const char* TimingCheckName(TimingCheck check) {
    switch (check) {
    case TimingCheck::MissingPictures: return "missing pictures";
    case TimingCheck::UnreadablePictures: return "unreadable pictures";
    case TimingCheck::ForeignPictures: return "foreign pictures";
    case TimingCheck::MisplacedPictures: return "misplaced pictures";
    case TimingCheck::StillPictures: return "still pictures";
    case TimingCheck::PicturesApart: return "pictures apart from sound";
    case TimingCheck::ForeignSound: return "foreign sound";
    case TimingCheck::MisplacedSound: return "misplaced sound";
    case TimingCheck::Silences: return "silences";
    case TimingCheck::GarbledSound: return "garbled sound";
    case TimingCheck::Length: return "length";
    }
    return "?";
}

bool CountsPictures(TimingCheck check) {
    return check == TimingCheck::MissingPictures || check == TimingCheck::UnreadablePictures ||
           check == TimingCheck::ForeignPictures;
}

std::vector<TimingFailure> CheckTiming(const TimingTruth& truth, const TimingMeasure& measure,
                                       double tolerance) {
    std::vector<TimingFailure> failures;
    PartOffsets pictures, sound;
    CheckPictures(truth, measure, tolerance, failures, pictures);
    CheckSound(truth, measure, tolerance, failures, sound);
    CheckTogether(pictures, sound, tolerance, failures);
    if (measure.End() > truth.length + tolerance) {
        failures.push_back(
            {TimingCheck::Length, measure.End() - truth.length,
             Format("the output lasts %.2f s (pictures to %.2f s, sound to %.2f s), the source's "
                    "content %.2f s",
                    measure.End(), measure.PictureEnd(), measure.SoundEnd(), truth.length)});
    }
    return failures;
}

std::string FaultText(const std::vector<TimingFailure>& failures) {
    std::map<TimingCheck, std::size_t> counts;
    std::string text;
    for (const TimingFailure& f : failures) {
        if (++counts[f.check] <= kLinesOfAKind) text += "\n  " + f.text;
    }
    for (const auto& [check, count] : counts) {
        if (count > kLinesOfAKind) {
            text += "\n  ... and " + std::to_string(count - kLinesOfAKind) + " more " +
                    TimingCheckName(check);
        }
    }
    return text;
}

}  // namespace test
