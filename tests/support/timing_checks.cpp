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

class Lines {
public:
    void Add(const std::string& kind, const std::string& line) {
        if (++counts_[kind] <= kLinesOfAKind) lines_.push_back(line);
    }
    std::vector<std::string> Take() {
        for (const auto& [kind, count] : counts_) {
            if (count > kLinesOfAKind)
                lines_.push_back("... and " + std::to_string(count - kLinesOfAKind) + " more " +
                                 kind);
        }
        return std::move(lines_);
    }

private:
    std::map<std::string, std::size_t> counts_;
    std::vector<std::string> lines_;
};

// Where a part's pictures or sound lie against their place: the offsets' range and the worst.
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

void CheckPictures(const TimingTruth& truth, const TimingMeasure& measure, double tolerance,
                   Lines& lines) {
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
        lines.Add("missing pictures", std::to_string(missing.size()) + " of " +
                                          std::to_string(truth.pictures.size()) +
                                          " pictures missing: " + MarkRanges(missing));
    }
    if (unreadable > 0) {
        lines.Add("unreadable pictures",
                  std::to_string(unreadable) + " pictures carry no readable mark");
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
    }
    if (!foreign.empty()) {
        lines.Add("foreign pictures", "pictures the source does not have: " + MarkRanges(foreign));
    }
    for (const auto& [part, o] : parts) {
        if (std::fabs(o.worst) <= tolerance) continue;
        lines.Add("misplaced pictures",
                  "part " + std::to_string(part) +
                      Format("'s pictures lie %+.2f..%+.2f s off their place (", o.least, o.most) +
                      o.example + ")");
    }

    // Still pictures: from each new picture to the next, against the source's.
    std::vector<MeasuredPicture> byTime = measure.pictures;
    std::stable_sort(
        byTime.begin(), byTime.end(),
        [](const MeasuredPicture& a, const MeasuredPicture& b) { return a.time < b.time; });
    std::vector<double> changes;
    for (std::size_t i = 0; i < byTime.size(); ++i) {
        if (i == 0 || !byTime[i].mark || byTime[i].mark != byTime[i - 1].mark)
            changes.push_back(byTime[i].time);
    }
    std::vector<double> truthChanges;
    for (const TruthPicture& p : truth.pictures) truthChanges.push_back(p.time);
    std::sort(truthChanges.begin(), truthChanges.end());
    const std::vector<Stretch> trueStills = Between(truthChanges, truth.length);
    for (const Stretch& s : Between(changes, std::max(measure.End(), truth.length))) {
        const double allowed = LongestOverlapping(trueStills, s.from, s.to);
        if (s.Length() > allowed + tolerance) {
            lines.Add("still pictures",
                      Format("no new picture for %.2f s from %.2f s (the source's pictures "
                             "stand still for %.2f s there at most)",
                             s.Length(), s.from, allowed));
        }
    }
}

void CheckSound(const TimingTruth& truth, const TimingMeasure& measure, double tolerance,
                Lines& lines) {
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
    for (const SoundWindow& w : windows) {
        if (w.kind != SoundWindow::Kind::Marked) continue;
        // Where the source has this part's sound of this quarter second.
        const double quarter = truth.PartStart(w.mark.part) + w.mark.quarter / 4.0;
        std::optional<double> offset;
        for (const Stretch& s : partSound[w.mark.part]) {
            const double from = std::max(s.from, quarter), to = std::min(s.to, quarter + 0.25);
            if (from >= to) continue;
            const double off = w.center < from ? w.center - from
                               : w.center > to ? w.center - to
                                               : 0.0;
            if (!offset || std::fabs(off) < std::fabs(*offset)) offset = off;
        }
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
        lines.Add("foreign sound", Format("%.2f s of sound the source does not have, from %.2f s",
                                          foreign * kSoundStep, firstForeign));
    }
    for (const auto& [part, o] : parts) {
        if (std::fabs(o.worst) <= tolerance + kSoundWindow / 2) continue;
        lines.Add("misplaced sound",
                  "part " + std::to_string(part) +
                      Format("'s sound lies %+.2f..%+.2f s off its place (", o.least, o.most) +
                      o.example + ")");
    }

    // Silence, and sound that is no part's, stretch by stretch of windows.
    const std::vector<Stretch> holes = Uncovered(allSound, truth.length);
    for (std::size_t i = 0; i < windows.size();) {
        std::size_t j = i;
        while (j + 1 < windows.size() && windows[j + 1].kind == windows[i].kind) ++j;
        // A silent window is silent throughout; a window of no part's sound may hold some of a
        // part's at its edges.
        const double edge = windows[i].kind == SoundWindow::Kind::Silence ? kSoundWindow / 2
                                                                          : kSoundStep / 2;
        const Stretch s{windows[i].center - edge, windows[j].center + edge};
        if (windows[i].kind == SoundWindow::Kind::Silence) {
            const double allowed = LongestOverlapping(holes, s.from, s.to);
            if (s.Length() > allowed + tolerance + kSoundStep) {
                lines.Add("silences",
                          Format("silence for %.2f s from %.2f s (the source's sound has a "
                                 "hole of %.2f s there at most)",
                                 s.Length(), std::max(s.from, 0.0), allowed));
            }
        } else if (windows[i].kind == SoundWindow::Kind::Unknown &&
                   s.Length() > tolerance + kSoundWindow) {
            // Where one tone gives way to another a window or two hold both.
            lines.Add("garbled sound",
                      Format("sound of no part for %.2f s from %.2f s", s.Length(), s.from));
        }
        i = j + 1;
    }
}

}  // namespace

std::vector<std::string> CheckTiming(const TimingTruth& truth, const TimingMeasure& measure,
                                     double tolerance) {
    Lines lines;
    CheckPictures(truth, measure, tolerance, lines);
    CheckSound(truth, measure, tolerance, lines);
    if (measure.End() > truth.length + tolerance) {
        lines.Add("length",
                  Format("the output lasts %.2f s (pictures to %.2f s, sound to %.2f s), "
                         "the source's content %.2f s",
                         measure.End(), measure.PictureEnd(), measure.SoundEnd(), truth.length));
    }
    return lines.Take();
}

std::string FaultText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

}  // namespace test
