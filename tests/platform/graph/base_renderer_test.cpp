#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/graph_runtime/c_base_renderer.h"
#include "tests/graph_support/test_clock.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/platform/graph/graph_fixture.h"
#include "tests/support/wait_until.h"

REELSMITH_GUID(CLSID_TestGatedRenderer, 0x5A1E0030, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55,
               0x55, 0x66, 0x90);
REELSMITH_GUID(CLSID_TestSegmentRenderer, 0x5A1E0032, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55,
               0x55, 0x66, 0x92);

namespace {

// A renderer whose showing of the first sample waits until the test lets it finish, as a slow
// first picture would.
class GatedRenderer final : public CBaseRenderer {
public:
    GatedRenderer() : CBaseRenderer(L"gated renderer", nullptr, CLSID_TestGatedRenderer) {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
    void OnReceiveFirstSample(IMediaSample*) override {
        std::unique_lock lock(gateMutex_);
        showing_ = true;
        gate_.notify_all();
        gate_.wait(lock, [&] { return released_; });
    }

    bool WaitUntilShowing() {
        std::unique_lock lock(gateMutex_);
        return gate_.wait_for(lock, std::chrono::seconds(60), [&] { return showing_; });
    }
    void LetItShow() {
        std::lock_guard lock(gateMutex_);
        released_ = true;
        gate_.notify_all();
    }

private:
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool showing_ = false;
    bool released_ = false;
};

// A graph of a push source of 10 ms samples and the test's renderer.
class BaseRenderer : public ::testing::Test {
protected:
    // Adds the source and the renderer to the graph and connects them.
    void Connect(CBaseRenderer* renderer) {
        rendererRef = renderer;
        graph->AddFilter(source, L"source");
        graph->AddFilter(renderer, L"renderer");
        ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->InputPin(), nullptr), S_OK);
    }

    ComPtr<IFilterGraph2> graph = MakeGraph();
    TestPushSource* source = new TestPushSource;
    ComPtr<IBaseFilter> sourceRef{source};
    ComPtr<IBaseFilter> rendererRef;  // the renderer Connect was given
    ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());
};

TEST_F(BaseRenderer, IsCuedOnlyOnceItsFirstSampleIsShown) {
    auto* renderer = new GatedRenderer;
    ASSERT_NO_FATAL_FAILURE(Connect(renderer));

    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_TRUE(renderer->WaitUntilShowing());
    // The sample has arrived but is not on screen yet: the pause is still on its way.
    OAFilterState state = -1;
    EXPECT_EQ(control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
    EXPECT_EQ(state, State_Paused);

    renderer->LetItShow();
    EXPECT_EQ(control->GetState(60000, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(control->Stop(), S_OK);
}

// A renderer that notes, for each sample it renders, whether a segment started before it. The
// third sample, once due, waits until a flush came before it goes on to be rendered, as a sample on
// its way out when the user seeks may.
class SegmentRenderer final : public CBaseRenderer {
public:
    struct Rendered {
        REFERENCE_TIME start;
        bool segmentStart;
        bool operator==(const Rendered&) const = default;
        friend void PrintTo(const Rendered& r, std::ostream* out) {
            *out << "{" << r.start / MILLISECONDS << " ms" << (r.segmentStart ? ", starts" : "")
                 << "}";
        }
    };

    SegmentRenderer() : CBaseRenderer(L"segment renderer", nullptr, CLSID_TestSegmentRenderer) {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    void OnSegmentStart() override { segmentStarted_ = true; }
    HRESULT DoRenderSample(IMediaSample* sample) override {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        sample->GetTime(&start, &stop);
        std::lock_guard lock(mutex_);
        rendered_.push_back({start, std::exchange(segmentStarted_, false)});
        changed_.notify_all();
        return S_OK;
    }
    // Asked of each sample once it is due, before it is rendered.
    REFERENCE_TIME LateLimit() override {
        std::unique_lock lock(mutex_);
        if (++due_ == 3) {
            waiting_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [&] { return flushed_; });
        }
        return 0;
    }
    void OnFlush() override {
        std::lock_guard lock(mutex_);
        flushed_ = true;
        changed_.notify_all();
    }

    // False when the hang guard passed first.
    bool WaitUntilTheThirdWaits() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return waiting_; });
    }
    bool WaitForRendered(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return rendered_.size() >= count; });
    }
    std::vector<Rendered> Samples() {
        std::lock_guard lock(mutex_);
        return rendered_;
    }

private:
    bool segmentStarted_ = false;  // streaming thread
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Rendered> rendered_;  // guarded by mutex_
    int due_ = 0;                     // guarded by mutex_
    bool waiting_ = false;            // guarded by mutex_; the third sample waits for a flush
    bool flushed_ = false;            // guarded by mutex_
};

// A sample that was due before a seek's flush and is rendered after it belongs to the old segment:
// only the new segment's first sample starts one, so that what a renderer keeps of the stream
// (the audio renderer: where the sound written ends) counts from it.
TEST_F(BaseRenderer, OnlyTheFirstSampleOfANewSegmentStartsIt) {
    auto* renderer = new SegmentRenderer;
    ASSERT_NO_FATAL_FAILURE(Connect(renderer));
    // Without a clock each sample is due on arrival.
    ASSERT_EQ(Query<IMediaFilter>(graph.Get())->SetSyncSource(nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(renderer->WaitUntilTheThirdWaits());

    // The third sample is due and on its way: the seek flushes and restarts the stream.
    LONGLONG target = UNITS;
    ASSERT_EQ(source->Output()->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                             AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_TRUE(renderer->WaitForRendered(5));
    EXPECT_EQ(control->Stop(), S_OK);

    constexpr REFERENCE_TIME kBuffer = 10 * MILLISECONDS;
    std::vector<SegmentRenderer::Rendered> samples = renderer->Samples();
    samples.resize(5);
    // Times count from each segment's start.
    EXPECT_EQ(samples,
              (std::vector<SegmentRenderer::Rendered>{
                  {0, true}, {kBuffer, false}, {2 * kBuffer, false}, {0, true}, {kBuffer, false}}));
}

// A renderer whose first sample comes later than Run waits for it: the clock starts once it holds
// it, from a thread of the graph's own, so that the first sample is shown at its time; Run holds
// the caller for a moment only.
TEST_F(BaseRenderer, TheClockStartsOnceEveryRendererHoldsItsFirstSample) {
    auto* renderer = new GatedRenderer;
    ASSERT_NO_FATAL_FAILURE(Connect(renderer));
    ComPtr<TestClock> clock(new TestClock);
    clock->Set(UNITS);
    ASSERT_EQ(Query<IMediaFilter>(graph.Get())->SetSyncSource(clock.Get()), S_OK);
    renderer->Record(TRUE);

    EXPECT_EQ(control->Run(), S_FALSE) << "the run waits for the renderer";
    ASSERT_TRUE(renderer->WaitUntilShowing());
    // Time passes while the first picture is on its way.
    clock->Set(3 * UNITS);
    renderer->LetItShow();
    OAFilterState state = -1;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            RenderedSample first{};
            long got = 0;
            renderer->Read(0, 1, &first, &got);
            return got == 1;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
    RenderedSample first{};
    long got = 0;
    renderer->Read(0, 1, &first, &got);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(first.presented, 0) << "shown at its time, not when the clock started at the Run";
    EXPECT_EQ(control->GetState(60000, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(control->Stop(), S_OK);
}

// A renderer that drops samples more than 30 ms late, and whose rendering of the samples at 0 and
// 200 ms takes the test's clock 100 ms on, as a picture that took long to show would.
class SlowShowingRenderer final : public CBaseRenderer {
public:
    explicit SlowShowingRenderer(TestClock* clock)
        : CBaseRenderer(L"slow renderer", nullptr, CLSID_TestGatedRenderer), clock_(clock) {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    REFERENCE_TIME LateLimit() override { return 30 * MILLISECONDS; }
    HRESULT DoRenderSample(IMediaSample* sample) override {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        sample->GetTime(&start, &stop);
        if (start == 0 || start == 200 * MILLISECONDS) {
            REFERENCE_TIME now = 0;
            clock_->GetTime(&now);
            clock_->Set(now + 100 * MILLISECONDS);
        }
        return S_OK;
    }

private:
    ComPtr<TestClock> clock_;
};

// Right after the start, the samples the pipeline brings late behind the first are shown, not
// dropped: only once the renderer kept time does it drop late ones to catch up again.
TEST_F(BaseRenderer, SamplesLateRightAfterTheStartAreShownAndLaterOnesDropped) {
    ComPtr<TestClock> clock(new TestClock);
    auto* renderer = new SlowShowingRenderer(clock.Get());
    ASSERT_NO_FATAL_FAILURE(Connect(renderer));
    ASSERT_EQ(Query<IMediaFilter>(graph.Get())->SetSyncSource(clock.Get()), S_OK);
    renderer->Record(TRUE);
    ASSERT_EQ(control->Run(), S_OK);

    // The clock moves on only to the time the renderer waits for.
    std::vector<REFERENCE_TIME> starts;
    auto rendered = [&] {
        starts.clear();
        RenderedSample s{};
        long got = 0;
        while (renderer->Read(static_cast<long>(starts.size()), 1, &s, &got) == S_OK && got == 1)
            starts.push_back(s.start);
        return starts;
    };
    ASSERT_TRUE(
        test::WaitUntil([&] { return !rendered().empty() && starts.back() >= 400 * MILLISECONDS; },
                        [&] {
                            REFERENCE_TIME due = 0;
                            if (renderer->WaitingFor(&due) == S_OK) clock->Set(due);
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }));
    EXPECT_EQ(control->Stop(), S_OK);

    std::vector<REFERENCE_TIME> expected;
    for (REFERENCE_TIME t = 0; t <= 200 * MILLISECONDS; t += 10 * MILLISECONDS)
        expected.push_back(t);
    // Past 200 ms the renderer had kept time: those more than 30 ms late go.
    for (REFERENCE_TIME t = 270 * MILLISECONDS; t <= starts.back(); t += 10 * MILLISECONDS)
        expected.push_back(t);
    EXPECT_EQ(starts, expected);
}

// A pause or a stop calls off a run that waits for its renderers.
TEST_F(BaseRenderer, AStopCallsOffARunThatWaitsForItsRenderers) {
    auto* renderer = new GatedRenderer;
    ASSERT_NO_FATAL_FAILURE(Connect(renderer));

    EXPECT_EQ(control->Run(), S_FALSE);
    EXPECT_EQ(control->Pause(), S_OK);
    renderer->LetItShow();
    OAFilterState state = -1;
    EXPECT_EQ(control->GetState(60000, &state), S_OK);
    EXPECT_EQ(state, State_Paused) << "the pause stands";
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
}

}  // namespace
