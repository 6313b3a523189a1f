#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/graph_runtime/c_base_renderer.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/platform/graph/graph_fixture.h"

REELSMITH_GUID(CLSID_TestGatedRenderer, 0x5A1E0030, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55,
               0x55, 0x66, 0x90);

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

}  // namespace
