#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <limits>
#include <thread>

#include "tests/graph_support/test_clock.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/platform/graph/graph_fixture.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

// True once pred holds; false when the hang guard passed first.
template <typename Pred>
bool WaitFor(Pred pred) {
    return test::WaitUntil(pred, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

// A tone source feeding the audio renderer, on a clock the test moves; no sound server is asked,
// so the renderer plays into its silent output, paced by the clock alone.
struct AudioChain {
    explicit AudioChain(TestSourceOptions options = {},
                        const std::string& server = "unix:/nonexistent/reelsmith-tests") {
        setenv("PULSE_SERVER", server.c_str(), 1);
        graph = MakeGraph();
        source = new TestPushSource(std::move(options));
        sourceRef = ComPtr<IBaseFilter>(source);
        EXPECT_EQ(CoCreateInstance(CLSID_DSoundRender, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                   renderer.OutVoid()),
                  S_OK);
        graph->AddFilter(source, L"source");
        graph->AddFilter(renderer.Get(), L"Audio Renderer");
        ComPtr<IPin> input;
        renderer->FindPin(L"Input", input.Out());
        EXPECT_EQ(graph->ConnectDirect(source->Output(), input.Get(), nullptr), S_OK);
        control = Query<IMediaControl>(graph.Get());
        Query<IRenderedSamples>(renderer.Get())->Record(TRUE);
    }
    long Rendered() {
        long count = 0;
        RenderedSample sample{};
        for (long i = 0;; ++i) {
            long got = 0;
            Query<IRenderedSamples>(renderer.Get())->Read(i, 1, &sample, &got);
            if (got == 0) {
                return count;
            }
            ++count;
        }
    }
    // The clock time the renderer waits for; -1 while it waits for none.
    REFERENCE_TIME WaitingFor() {
        REFERENCE_TIME time = 0;
        return Query<IRenderedSamples>(renderer.Get())->WaitingFor(&time) == S_OK ? time : -1;
    }
    ComPtr<IFilterGraph2> graph;
    TestPushSource* source;
    ComPtr<IBaseFilter> sourceRef;
    ComPtr<IBaseFilter> renderer;
    ComPtr<IMediaControl> control;
};

TEST(AudioRenderer, IsTheGraphsClockAndMovesOnlyForward) {
    AudioChain chain;
    ASSERT_EQ(chain.control->Pause(), S_OK);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(Query<IMediaFilter>(chain.graph.Get())->GetSyncSource(clock.Out()), S_OK);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock.Get(), Query<IReferenceClock>(chain.renderer.Get()).Get());
    REFERENCE_TIME last = 0;
    for (int i = 0; i < 1000; ++i) {
        REFERENCE_TIME now = 0;
        ASSERT_EQ(clock->GetTime(&now), S_OK);
        EXPECT_GE(now, last);
        last = now;
    }
    chain.control->Stop();
}

TEST(AudioRenderer, PlaysEachBufferWhenTheClockReachesItAndCompletesAtTheEnd) {
    TestSourceOptions options;
    options.duration = UNITS / 2;  // 50 buffers of 10 ms
    AudioChain chain(options);
    ComPtr<TestClock> clock(new TestClock);
    ASSERT_EQ(Query<IMediaFilter>(chain.graph.Get())->SetSyncSource(clock.Get()), S_OK);
    ComPtr<IMediaEvent> events = Query<IMediaEvent>(chain.graph.Get());
    ASSERT_EQ(chain.control->Run(), S_OK);

    // Time stands at 0: the buffers of the first tenth of a second are due (the output holds that
    // much ahead), the later ones wait.
    long code = 0;
    LONG_PTR p1 = 0;
    LONG_PTR p2 = 0;
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 200), E_ABORT);
    EXPECT_LE(chain.Rendered(), 11);
    // It tells the time it waits for: the buffer at 110 ms, a tenth of a second ahead.
    EXPECT_TRUE(WaitFor([&] { return chain.WaitingFor() == 10 * MILLISECONDS; }));
    EXPECT_EQ(chain.Rendered(), 11);
    clock->Set(UNITS / 4);
    ASSERT_TRUE(WaitFor([&] { return chain.WaitingFor() == 260 * MILLISECONDS; }));
    EXPECT_EQ(chain.Rendered(), 36);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 200), E_ABORT);  // not at the end yet
    clock->Set(UNITS / 2);
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 60000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(chain.Rendered(), 50);
    // Past its end it waits for nothing more, until it is stopped.
    EXPECT_EQ(chain.WaitingFor(), std::numeric_limits<REFERENCE_TIME>::max());
    chain.control->Stop();
    EXPECT_EQ(chain.WaitingFor(), -1);
}

TEST(AudioRenderer, VolumeStaysWithinSilenceAndFullLevel) {
    AudioChain chain;
    ComPtr<IBasicAudio> audio = Query<IBasicAudio>(chain.renderer.Get());
    for (long volume : {0L, -602L, -4000L, -10000L}) {
        EXPECT_EQ(audio->put_Volume(volume), S_OK);
        long read = 1;
        EXPECT_EQ(audio->get_Volume(&read), S_OK);
        EXPECT_EQ(read, volume);
    }
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    // The graph passes it on.
    EXPECT_EQ(Query<IBasicAudio>(chain.graph.Get())->put_Volume(-602), S_OK);
    long read = 0;
    audio->get_Volume(&read);
    EXPECT_EQ(read, -602);
}

TEST(AudioRenderer, StopsWhileASampleWaitsForItsTime) {
    TestSourceOptions options;
    options.duration = 10 * UNITS;
    AudioChain chain(options);
    ComPtr<TestClock> clock(new TestClock);
    ASSERT_EQ(Query<IMediaFilter>(chain.graph.Get())->SetSyncSource(clock.Get()), S_OK);
    ASSERT_EQ(chain.control->Run(), S_OK);
    // The output holds a tenth of a second; then the source waits in Deliver: the renderer holds
    // a sample due later than the clock will go.
    ASSERT_TRUE(
        WaitFor([&] { return chain.source->Output()->inDeliver == 1 && chain.Rendered() >= 11; }));
    EXPECT_EQ(chain.control->Stop(), S_OK);
    EXPECT_EQ(chain.control->Run(), S_OK);
    EXPECT_EQ(chain.control->Stop(), S_OK);
}

// A sound server that takes connections on a local socket and never says a word.
class MuteServer {
public:
    explicit MuteServer(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 8), 0);
        thread_ = std::thread([this] {
            for (;;) {
                int client = accept(fd_, nullptr, nullptr);
                if (client < 0) {
                    return;
                }
                clients_.push_back(client);
                ++accepted;
            }
        });
    }
    ~MuteServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        for (int client : clients_) {
            close(client);
        }
    }
    std::atomic<int> accepted{0};

private:
    int fd_ = -1;
    std::vector<int> clients_;  // the accepting thread's until it ends
    std::thread thread_;
};

TEST(AudioRenderer, ASoundServerThatNeverAnswersLeavesTheSilentOutputPlaying) {
    test::TempDir dir;
    const std::string socket = (dir.path() / "native").string();
    MuteServer server(socket);
    TestSourceOptions options;
    options.duration = UNITS / 2;
    AudioChain chain(options, "unix:" + socket);
    // The client library alone would wait about half a minute for the server's answer; the hang
    // guard below is well short of that.
    auto paused = std::async(std::launch::async, [&] { return chain.control->Pause(); });
    ASSERT_EQ(paused.wait_for(std::chrono::seconds(15)), std::future_status::ready)
        << "the open waited on the server";
    EXPECT_TRUE(SUCCEEDED(paused.get()));
    EXPECT_GT(server.accepted, 0);
    ASSERT_EQ(chain.control->Run(), S_OK);
    long code = 0;
    EXPECT_EQ(Query<IMediaEventEx>(chain.graph.Get())->WaitForCompletion(30000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_GT(chain.Rendered(), 0);
    chain.control->Stop();
}

// A sound server that stops reading and answering while the stream plays: the writes give it up
// and the silent output plays the rest, paced by the clock, to the end; nothing waits on the server
// again, so a Stop is prompt.
TEST(AudioRenderer, ASoundServerThatStopsAnsweringMidStreamLeavesTheSilentOutputPlaying) {
    if (!test::PrivateSoundServer::Installed()) {
        GTEST_SKIP() << "no sound server program here";
    }
    test::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    TestSourceOptions options;
    options.duration = 2 * UNITS;  // 200 buffers of 10 ms
    AudioChain chain(options, std::getenv("PULSE_SERVER"));
    ASSERT_EQ(chain.control->Run(), S_OK);
    // The server takes the samples as it plays them: the renderer waits on its writes, not on the
    // clock.
    ASSERT_TRUE(WaitFor([&] { return chain.Rendered() >= 40; }));
    EXPECT_EQ(chain.WaitingFor(), -1);
    EXPECT_LT(chain.Rendered(), 200);

    server.Freeze();
    // The silent output took over: the renderer waits for each sample's time again.
    EXPECT_TRUE(WaitFor([&] {
        REFERENCE_TIME due = chain.WaitingFor();
        return due >= 0 && due < std::numeric_limits<REFERENCE_TIME>::max();
    }));
    long code = 0;
    EXPECT_EQ(Query<IMediaEventEx>(chain.graph.Get())->WaitForCompletion(60000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(chain.Rendered(), 200);
    auto stopped = std::async(std::launch::async, [&] { return chain.control->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(15)), std::future_status::ready)
        << "the stop waited on the server";
    EXPECT_EQ(stopped.get(), S_OK);
    EXPECT_NE(server.StopAndReadLog().find("Native client"), std::string::npos);
}

}  // namespace
