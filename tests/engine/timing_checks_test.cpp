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
#include <string>
#include <vector>

namespace {

using namespace test;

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
    out.sound.assign(static_cast<std::size_t>(std::ceil(truth.length * kMarkRate)), 0.0f);
    MarkTone tone;
    for (const TruthSound& s : truth.sound) {
        const double shift = s.part == shiftedPart ? soundShift : 0;
        const double start = truth.PartStart(s.part);
        for (auto at = std::llround(s.from * kMarkRate); at < std::llround(s.to * kMarkRate);
             ++at) {
            const auto quarter = static_cast<int>(
                std::floor((static_cast<double>(at) / kMarkRate - start) * 4));
            const auto to = at + std::llround(shift * kMarkRate);
            if (to < 0) continue;
            if (static_cast<std::size_t>(to) >= out.sound.size())
                out.sound.resize(static_cast<std::size_t>(to) + 1, 0.0f);
            out.sound[static_cast<std::size_t>(to)] = tone.Next(s.part, quarter);
        }
    }
    return out;
}

std::vector<std::string> Check(const TimingTruth& truth, const Output& out) {
    TimingMeasure measure(truth.length + 20);
    for (const MeasuredPicture& p : out.pictures) measure.AddPicture(p.time, p.mark);
    measure.AddSound(0, out.sound.data(), out.sound.size(), 1, kMarkRate);
    return CheckTiming(truth, measure, kTolerance);
}

TEST(TimingChecks, PassWhatKeepsTheTimelineAndTellEachWayOfStraying) {
    // Parts joined, a hole in one of them; one picture's header had a wrong time.
    const TimingCase c = DrawTimingCase(5, {TimingFault::Join, TimingFault::Hole});
    TimingTruth truth = TruthOf(c);
    ASSERT_GE(c.parts.size(), 2u);
    truth.mayBeMissing.insert(truth.pictures[10].mark);
    // The longest stretch of sound, to cut into.
    const TruthSound longest = *std::max_element(
        truth.sound.begin(), truth.sound.end(),
        [](const TruthSound& a, const TruthSound& b) { return a.to - a.from < b.to - b.from; });
    ASSERT_GT(longest.to - longest.from, 1.0);

    // The truth played faithfully, then changed.
    const auto playedThen = [&truth](std::function<void(Output&)> change) {
        return [&truth, change] {
            Output out = Played(truth);
            change(out);
            return out;
        };
    };
    const struct {
        const char* name;
        std::function<Output()> output;
        const char* told;  // a line that says so; none: nothing is told
    } cases[] = {
        {"faithful", [&] { return Played(truth); }, nullptr},
        {"the picture whose header was wrong left out",
         playedThen([](Output& out) { out.pictures.erase(out.pictures.begin() + 10); }), nullptr},
        {"part 2 within the tolerance: pictures 0.08 s late, sound 0.08 s early",
         [&] { return Played(truth, 2, 0.08, -0.08); }, nullptr},
        {"every picture shown twice", playedThen([&](Output& out) {
             for (const TruthPicture& p : truth.pictures)
                 out.pictures.push_back({p.time + 0.02, p.mark});
         }),
         nullptr},
        {"part 2's pictures 0.15 s late", [&] { return Played(truth, 2, 0.15, 0); },
         "part 2's pictures lie +0.00..+0.15 s off their place"},
        {"part 2's sound 0.15 s early", [&] { return Played(truth, 2, 0, -0.15); },
         "part 2's sound lies -0.1"},
        {"five pictures left out", playedThen([](Output& out) {
             out.pictures.erase(out.pictures.begin() + 30, out.pictures.begin() + 35);
         }),
         "5 of "},
        {"a picture that reads as none",
         playedThen([](Output& out) { out.pictures[40].mark.reset(); }),
         "1 pictures carry no readable mark"},
        {"a picture shown 0.3 s on, the five after it left out", playedThen([](Output& out) {
             out.pictures.erase(out.pictures.begin() + 41, out.pictures.begin() + 46);
         }),
         "no new picture for 0.24 s"},
        {"0.3 s of the sound silenced", playedThen([&](Output& out) {
             const auto from = std::llround((longest.from + 0.4) * kMarkRate);
             std::fill_n(out.sound.begin() + from, std::llround(0.3 * kMarkRate), 0.0f);
         }),
         "silence for 0.30 s"},
        {"silence written 0.3 s past the content", playedThen([](Output& out) {
             out.sound.resize(out.sound.size() + static_cast<std::size_t>(0.3 * kMarkRate), 0.0f);
         }),
         "the output lasts"},
        {"sound of both parts at once", playedThen([&](Output& out) {
             const Output other = Played(truth, 2, 0, -truth.PartStart(2));
             for (std::size_t i = 0; i < out.sound.size() && i < other.sound.size(); ++i)
                 out.sound[i] = 0.5f * (out.sound[i] + other.sound[i]);
         }),
         "sound of no part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = Check(truth, c.output());
        const std::string all = FaultText(lines);
        if (!c.told) {
            EXPECT_TRUE(lines.empty()) << all;
        } else {
            EXPECT_NE(all.find(c.told), std::string::npos) << "not told: " << c.told << all;
        }
    }
}

}  // namespace
