#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/graph_runtime/c_base_renderer.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/platform/graph/graph_fixture.h"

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

TEST(BaseRenderer, IsCuedOnlyOnceItsFirstSampleIsShown) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    auto* source = new TestPushSource;
    ComPtr<IBaseFilter> sourceRef(source);
    auto* renderer = new GatedRenderer;
    ComPtr<IBaseFilter> rendererRef(renderer);
    graph->AddFilter(source, L"source");
    graph->AddFilter(renderer, L"renderer");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->InputPin(), nullptr), S_OK);
    ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());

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
TEST(BaseRenderer, OnlyTheFirstSampleOfANewSegmentStartsIt) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    auto* source = new TestPushSource;
    ComPtr<IBaseFilter> sourceRef(source);
    auto* renderer = new SegmentRenderer;
    ComPtr<IBaseFilter> rendererRef(renderer);
    graph->AddFilter(source, L"source");
    graph->AddFilter(renderer, L"renderer");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), renderer->InputPin(), nullptr), S_OK);
    // Without a clock each sample is due on arrival.
    ASSERT_EQ(Query<IMediaFilter>(graph.Get())->SetSyncSource(nullptr), S_OK);
    ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());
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

}  // namespace
