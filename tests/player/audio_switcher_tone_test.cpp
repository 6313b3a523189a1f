#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/graph_support/test_clock.h"
#include "tests/player/switcher_fixture.h"

namespace {

constexpr int kRate = 8000;
constexpr REFERENCE_TIME kBuffer = UNITS / 100;  // 80 samples at 8 kHz

// The played PCM between two media times, stitched from the played samples.
std::vector<std::int16_t> Between(const std::vector<PlayedSample>& played, REFERENCE_TIME from,
                                  REFERENCE_TIME to) {
    std::vector<std::int16_t> pcm;
    for (const PlayedSample& p : played) {
        for (std::size_t i = 0; i < p.pcm.size(); ++i) {
            REFERENCE_TIME t = p.start + static_cast<REFERENCE_TIME>(i) * UNITS / kRate;
            if (t >= from && t < to) {
                pcm.push_back(p.pcm[i]);
            }
        }
    }
    return pcm;
}

// Frequency from the count of rising zero crossings.
double Frequency(const std::vector<std::int16_t>& pcm) {
    int crossings = 0;
    for (std::size_t i = 1; i < pcm.size(); ++i) {
        if (pcm[i - 1] < 0 && pcm[i] >= 0) {
            ++crossings;
        }
    }
    return pcm.empty() ? 0.0
                       : crossings * static_cast<double>(kRate) / static_cast<double>(pcm.size());
}

TEST(AudioSwitcherTone, SwitchingMidStreamChangesTheToneAtTheSwitchTime) {
    TestSinkOptions sinkOptions;
    sinkOptions.hold = 4;
    SwitcherGraph g(sinkOptions);
    g.AddSource(Tone(250));
    g.AddSource(Tone(1000));
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ComPtr<TestClock> clock(new TestClock);
    ASSERT_EQ(QueryAs<IMediaFilter>(g.graph.Get())->SetSyncSource(clock.Get()), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);

    const REFERENCE_TIME switchAt = UNITS / 2;
    ASSERT_TRUE(g.sink->RenderUntil(switchAt));
    clock->Set(switchAt);
    ASSERT_EQ(g.select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    ASSERT_TRUE(g.sink->RenderUntil(UNITS));
    g.control->Stop();

    std::vector<PlayedSample> played = g.sink->Played();
    ASSERT_FALSE(played.empty());
    // Continuous media time: no sample overlaps the one before, no gap is longer than a buffer.
    for (std::size_t i = 1; i < played.size(); ++i) {
        EXPECT_GE(played[i].start, played[i - 1].stop) << "sample " << i;
        EXPECT_LE(played[i].start - played[i - 1].stop, kBuffer) << "sample " << i;
    }
    EXPECT_NEAR(Frequency(Between(played, UNITS / 10, switchAt)), 250.0, 10.0);
    EXPECT_NEAR(Frequency(Between(played, switchAt, UNITS)), 1000.0, 10.0);
    // Right at the switch: the last buffer before it is the old tone, the first after it the new
    // one.
    EXPECT_NEAR(Frequency(Between(played, switchAt - 4 * kBuffer, switchAt)), 250.0, 30.0);
    EXPECT_NEAR(Frequency(Between(played, switchAt, switchAt + 4 * kBuffer)), 1000.0, 30.0);
    auto after = std::find_if(played.begin(), played.end(),
                              [&](const PlayedSample& p) { return p.start >= switchAt; });
    ASSERT_NE(after, played.end());
    EXPECT_LE(after->start - switchAt, kBuffer);
}

}  // namespace
