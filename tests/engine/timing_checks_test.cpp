// The timing table's checks (tests/support/timing_checks.h) against outputs made to order from a
// case's truth: a faithful one passes, one that strays within the tolerance passes, and each way
// of straying further is told. No FFmpeg: the sound is the marks' tones written here.

#include "tests/support/timing_checks.h"

#include "tests/support/timing_faults.h"
#include "tests/support/timing_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace test;

// In seconds. The cases below sit on both sides of it: shifts of 0.08 and 0.09 pass for one stream
// alone, while a shift of 0.15 or a silence of 0.12 is told.
constexpr double kTolerance = 0.1;

// An output to measure: its pictures, and its sound at kMarkRate from time 0.
struct Output {
    std::vector<MeasuredPicture> pictures;
    std::vector<float> sound;
};

// The truth played faithfully, but for one part's pictures and sound moved by the shifts.
Output Played(const TimingTruth& truth, int shiftedPart = 0, double pictureShift = 0,
              double soundShift = 0) {
    Output out;
    for (const TruthPicture& p : truth.pictures) {
        out.pictures.push_back({p.time + (p.mark.part == shiftedPart ? pictureShift : 0), p.mark});
    }
    // Starts as silence, rounded up to whole samples; only the truth's stretches are written over
    // it, so the source's holes stay silent.
    out.sound.assign(static_cast<std::size_t>(std::ceil(truth.length * kMarkRate)), 0.0f);
    MarkTone tone;
    for (const TruthSound& s : truth.sound) {
        const double shift = s.part == shiftedPart ? soundShift : 0;
        const double start = truth.PartStart(s.part);
        // Both ends are rounded the same way and the end is left out, so stretches that touch
        // share no sample and leave none empty between them.
        for (auto at = std::llround(s.from * kMarkRate); at < std::llround(s.to * kMarkRate);
             ++at) {
            // Quarters of a second counted from the part's start: 1.3 s into a part gives
            // floor(5.2) = 5. It is taken from the unshifted place, so a moved sound keeps the
            // tone of where it belongs.
            const auto quarter = static_cast<int>(
                std::floor((static_cast<double>(at) / kMarkRate - start) * 4));
            const auto to = at + std::llround(shift * kMarkRate);
            // An early shift can push samples before time 0; they are dropped, as the casts below
            // would turn a negative index into a huge one.
            if (to < 0) continue;
            if (static_cast<std::size_t>(to) >= out.sound.size())
                out.sound.resize(static_cast<std::size_t>(to) + 1, 0.0f);
            // Written over, not mixed in: where a shifted part reaches into its neighbour, the
            // stretch that comes later in truth.sound wins.
            out.sound[static_cast<std::size_t>(to)] = tone.Next(s.part, quarter);
        }
    }
    return out;
}

// Each call fills a new measure, so no case sees what another fed in: first the pictures in the
// order they stand in the output, then the sound as one block from time 0.
std::vector<TimingFailure> Check(const TimingTruth& truth, const Output& out) {
    TimingMeasure measure(truth.length + 20);
    for (const MeasuredPicture& p : out.pictures) measure.AddPicture(p.time, p.mark, p.black);
    measure.AddSound(0, out.sound.data(), out.sound.size(), 1, kMarkRate);
    return CheckTiming(truth, measure, kTolerance);
}

// The longest stretch between two of the times.
std::pair<double, double> LongestGap(std::vector<std::pair<double, double>> stretches) {
    // By start, so that neighbours in the list are neighbours in time: {0, 1}, {1.5, 2} and {2.1,
    // 3} give {1, 1.5}.
    std::sort(stretches.begin(), stretches.end());
    std::pair<double, double> longest{0, 0};
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        const std::pair<double, double> gap{stretches[i - 1].second, stretches[i].first};
        if (gap.second - gap.first > longest.second - longest.first) longest = gap;
    }
    return longest;
}

// Zeroes samples in place and leaves the length alone. The caller keeps the span inside the sound,
// as fill_n does not check it.
void Silence(Output& out, double from, double seconds) {
    std::fill_n(out.sound.begin() + std::llround(from * kMarkRate),
                std::llround(seconds * kMarkRate), 0.0f);
}

TEST(TimingChecks, PassWhatKeepsTheTimelineAndTellEachWayOfStraying) {
    // Parts joined, a hole in one of them; one picture's header had a wrong time.
    const TimingCase c = DrawTimingCase(5, {TimingFault::Join, TimingFault::Hole});
    TimingTruth truth = TruthOf(c);
    ASSERT_GE(c.parts.size(), 2u);
    // The picture stays in the truth, so both the faithful output, which shows it, and the one
    // without it have to pass.
    truth.mayBeMissing.insert(truth.pictures[10].mark);
    // The longest stretch of sound, to cut into, and the holes of each stream.
    const TruthSound longest = *std::max_element(
        truth.sound.begin(), truth.sound.end(),
        [](const TruthSound& a, const TruthSound& b) { return a.to - a.from < b.to - b.from; });
    // The rows below silence up to 0.3 s starting 0.4 s into this stretch, so it has to reach past
    // 0.7 s with sound left after the cut.
    ASSERT_GT(longest.to - longest.from, 1.0);
    std::vector<std::pair<double, double>> sound, pictures;
    for (const TruthSound& s : truth.sound) sound.emplace_back(s.from, s.to);
    // Each picture counts as lasting 0.04 s, so pictures at that step leave no gap and the longest
    // gap is a true hole.
    for (const TruthPicture& p : truth.pictures) pictures.emplace_back(p.time, p.time + 0.04);
    const auto [soundHole, soundHoleEnd] = LongestGap(sound);
    const auto [pictureHole, pictureHoleEnd] = LongestGap(pictures);
    ASSERT_GT(soundHoleEnd - soundHole, 0.4);
    ASSERT_GT(pictureHoleEnd - pictureHole, 0.4);

    // The truth played faithfully, then changed.
    const auto playedThen = [&truth](std::function<void(Output&)> change) {
        // change is copied because the parameter is gone once playedThen returns; truth is only
        // referred to, as it outlives the table.
        return [&truth, change] {
            Output out = Played(truth);
            change(out);
            return out;
        };
    };
    const struct {
        const char* name;
        std::function<Output()> output;
        std::optional<TimingCheck> check;  // none: nothing is told
        const char* told = "";             // what the failure's line says
        double amount = -1;                // its amount, where the row says
    } cases[] = {
        {"faithful", [&] { return Played(truth); }, {}},
        {"the picture whose header was wrong left out",
         playedThen([](Output& out) { out.pictures.erase(out.pictures.begin() + 10); }),
         {}},
        {"part 2 within the tolerance: pictures 0.08 s late, sound 0.05 s late",
         [&] { return Played(truth, 2, 0.08, 0.05); },
         {}},
        {"part 2's pictures 0.09 s early, its sound 0.09 s late: each within the tolerance, "
         "the two too far apart",
         [&] { return Played(truth, 2, -0.09, 0.09); }, TimingCheck::PicturesApart,
         "part 2's pictures lie 0.18 s before its sound", 0.18},
        {"part 2's pictures 0.08 s late, its sound 0.08 s early",
         [&] { return Played(truth, 2, 0.08, -0.08); }, TimingCheck::PicturesApart,
         "part 2's pictures lie 0.16 s after its sound", 0.16},
        {"every picture shown twice",
         playedThen([&](Output& out) {
             // Each repeat comes 0.02 s after its picture, and all of them are appended behind the
             // originals, so the measure gets them out of time order.
             for (const TruthPicture& p : truth.pictures)
                 out.pictures.push_back({p.time + 0.02, p.mark});
         }),
         {}},
        {"part 2's pictures 0.15 s late", [&] { return Played(truth, 2, 0.15, 0); },
         TimingCheck::MisplacedPictures, "part 2's pictures lie +0.00..+0.15 s off their place"},
        {"part 2's sound 0.15 s early", [&] { return Played(truth, 2, 0, -0.15); },
         TimingCheck::MisplacedSound, "part 2's sound lies -0.1"},
        {"five pictures left out", playedThen([](Output& out) {
             out.pictures.erase(out.pictures.begin() + 30, out.pictures.begin() + 35);
         }),
         TimingCheck::MissingPictures, "5 of ", 5},
        {"a picture that reads as none",
         playedThen([](Output& out) { out.pictures[40].mark.reset(); }),
         TimingCheck::UnreadablePictures, "1 pictures carry no readable mark", 1},
        {"a picture shown 0.3 s on, the five after it left out", playedThen([](Output& out) {
             // Pictures 41 to 45 go, so picture 40 stays until 46: six steps of 0.04 s make the
             // 0.24 s told.
             out.pictures.erase(out.pictures.begin() + 41, out.pictures.begin() + 46);
         }),
         TimingCheck::StillPictures, "no new picture for 0.24 s"},
        {"five pictures black: the one before shows on", playedThen([](Output& out) {
             // The times stay and the marks go, with black set; what is expected is a still
             // picture, not an unreadable one.
             for (int i = 41; i < 46; ++i) out.pictures[i] = {out.pictures[i].time, {}, true};
         }),
         TimingCheck::StillPictures, "no new picture for 0.24 s"},
        {"black pictures through the source's hole of pictures",
         playedThen([&](Output& out) {
             // Stopping 0.02 s short, half a step, keeps rounding from putting a black picture on
             // top of the first one after the hole.
             for (double t = pictureHole; t < pictureHoleEnd - 0.02; t += 0.04)
                 out.pictures.push_back({t, {}, true});
         }),
         {}},
        {"0.3 s of the sound silenced",
         playedThen([&](Output& out) { Silence(out, longest.from + 0.4, 0.3); }),
         TimingCheck::Silences, "silence for 0.30 s", 0.30},
        {"0.09 s of the sound silenced",
         playedThen([&](Output& out) { Silence(out, longest.from + 0.4, 0.09); }),
         {}},
        {"0.12 s of the sound silenced",
         playedThen([&](Output& out) { Silence(out, longest.from + 0.4, 0.12); }),
         TimingCheck::Silences, "silence for 0.12 s", 0.12},
        {"the sound's hole 0.09 s longer",
         playedThen([&](Output& out) { Silence(out, soundHoleEnd, 0.09); }),
         {}},
        {"the sound's hole 0.12 s longer",
         playedThen([&](Output& out) { Silence(out, soundHoleEnd, 0.12); }), TimingCheck::Silences,
         "(the source's sound has a hole of", 0.12},
        {"silence written 0.3 s past the content", playedThen([](Output& out) {
             out.sound.resize(out.sound.size() + static_cast<std::size_t>(0.3 * kMarkRate), 0.0f);
         }),
         TimingCheck::Length, "the output lasts", 0.3},
        {"sound of both parts at once", playedThen([&](Output& out) {
             // Moving part 2 back by its own start puts its sound at time 0, where out holds
             // another part's.
             const Output other = Played(truth, 2, 0, -truth.PartStart(2));
             for (std::size_t i = 0; i < out.sound.size() && i < other.sound.size(); ++i)
                 out.sound[i] = 0.5f * (out.sound[i] + other.sound[i]);
         }),
         TimingCheck::GarbledSound, "sound of no part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimingFailure> failures = Check(truth, c.output());
        const std::string all = FaultText(failures);
        if (!c.check) {
            EXPECT_TRUE(failures.empty()) << all;
            continue;
        }
        // One failure of the right check with the right words is enough; others may stand beside
        // it, since one fault can show in more than one check.
        const auto told = std::find_if(failures.begin(), failures.end(), [&](const auto& f) {
            return f.check == *c.check && f.text.find(c.told) != std::string::npos;
        });
        if (told == failures.end()) {
            ADD_FAILURE() << "not told: " << TimingCheckName(*c.check) << ", " << c.told << all;
            continue;
        }
        // Counts are exact; silences are measured to the sample's millisecond, places to a
        // window's step.
        if (c.amount >= 0) {
            EXPECT_NEAR(told->amount, c.amount, 0.02) << all;
        }
    }
}

}  // namespace
