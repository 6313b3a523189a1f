#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "platform/graph_runtime/audio_output.h"
#include "platform/graph_runtime/c_base_renderer.h"
#include "tests/graph_support/test_clock.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/platform/graph/graph_fixture.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

REELSMITH_GUID(CLSID_TestPictureRenderer, 0x5A1E0031, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55,
               0x55, 0x66, 0x91);

namespace {

// Stands for the video renderer: shows each sample when the graph's clock reaches its time (late
// ones at once), recording the stream time it did (IRenderedSamples).
class PictureRenderer final : public CBaseRenderer {
public:
    PictureRenderer() : CBaseRenderer(L"picture renderer", nullptr, CLSID_TestPictureRenderer) {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};

// What a renderer recorded.
std::vector<RenderedSample> RecordedBy(IBaseFilter* renderer) {
    std::vector<RenderedSample> samples;
    RenderedSample sample{};
    long got = 0;
    while (Query<IRenderedSamples>(renderer)->Read(static_cast<long>(samples.size()), 1, &sample,
                                                   &got) == S_OK &&
           got == 1)
        samples.push_back(sample);
    return samples;
}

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
    // A picture every 40 ms for the length, beside the sound, on the graph's clock.
    PictureRenderer* AddPictures(REFERENCE_TIME duration) {
        TestSourceOptions options;
        options.samplesPerBuffer = options.sampleRate / 25;
        options.duration = duration;
        pictureSource = new TestPushSource(options);
        pictureSourceRef = ComPtr<IBaseFilter>(pictureSource);
        pictures = new PictureRenderer;
        picturesRef = ComPtr<IBaseFilter>(pictures);
        pictures->Record(TRUE);
        graph->AddFilter(pictureSource, L"picture source");
        graph->AddFilter(pictures, L"picture renderer");
        EXPECT_EQ(graph->ConnectDirect(pictureSource->Output(), pictures->InputPin(), nullptr),
                  S_OK);
        return pictures;
    }
    long Rendered() { return static_cast<long>(RecordedBy(renderer.Get()).size()); }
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
    TestPushSource* pictureSource = nullptr;
    ComPtr<IBaseFilter> pictureSourceRef;
    PictureRenderer* pictures = nullptr;
    ComPtr<IBaseFilter> picturesRef;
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

// Sound with no samples for a stretch of its times, played through a sound server: the stretch is
// heard as silence, so the sound after it is heard at its time, the renderer's clock (the graph's)
// goes on through it as the server plays, and the pictures inside are shown along the stretch.
// Without the silence the sound after the stretch would be heard at once and the clock would race
// or jump over the stretch. Read on the graph's clock and the server's reports, with room for what
// a loaded machine does late, never on the wall clock.
TEST(AudioRenderer, AStretchWithoutSoundGoesOnAsSilence) {
    if (!test::PrivateSoundServer::Installed()) {
        GTEST_SKIP() << "no sound server program here";
    }
    struct Case {
        const char* name;
        REFERENCE_TIME duration;
        REFERENCE_TIME holeStart;  // media times without sound
        REFERENCE_TIME holeStop;
        REFERENCE_TIME seekTo;  // 0: played from the start
    };
    const Case cases[] = {
        {"a hole in the middle", 5 * UNITS, 1 * UNITS, 4 * UNITS, 0},
        {"sound that starts late", 4 * UNITS, 0, 3 * UNITS, 0},
        {"a seek into the hole", 5 * UNITS, 1 * UNITS, 4 * UNITS, 2 * UNITS},
    };
    constexpr REFERENCE_TIME kFrame = 40 * MILLISECONDS;
    test::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    // The server's null sink works two seconds ahead while no stream asks it for less, and plays a
    // new stream only once those have passed. A stream it played, held open, keeps it close: its
    // write returns once the server takes more than the stream's buffer holds.
    const CMediaType pcm = MakePcmType();
    std::unique_ptr<AudioOutput> keeper = OpenPulseAudioOutput(
        *reinterpret_cast<const WAVEFORMATEX*>(pcm.pbFormat));
    ASSERT_TRUE(keeper);
    keeper->SetPlaying(true);
    ASSERT_TRUE(keeper->WriteSilence(8000));  // half a second
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSourceOptions sound;
        sound.duration = c.duration;
        sound.holeStart = c.holeStart;
        sound.holeStop = c.holeStop;
        AudioChain chain(sound, std::getenv("PULSE_SERVER"));
        PictureRenderer* pictures = chain.AddPictures(c.duration);
        OAFilterState state = -1;
        ASSERT_TRUE(SUCCEEDED(chain.control->Pause()));
        ASSERT_EQ(chain.control->GetState(60000, &state), S_OK);
        if (c.seekTo > 0) {
            LONGLONG target = c.seekTo;
            ASSERT_EQ(Query<IMediaSeeking>(chain.graph.Get())
                          ->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                         AM_SEEKING_NoPositioning),
                      S_OK);
            ASSERT_EQ(chain.control->GetState(60000, &state), S_OK);
        }
        ASSERT_EQ(chain.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(Query<IMediaEventEx>(chain.graph.Get())->WaitForCompletion(60000, &code), S_OK);
        chain.control->Stop();

        // The sound after the stretch is heard at its time, the silence before it: as the server
        // reports its latency as each sample is written, the stream time the sample plays at.
        const REFERENCE_TIME stretch = c.holeStop - std::max(c.holeStart, c.seekTo);
        const std::vector<RenderedSample> heard = RecordedBy(chain.renderer.Get());
        auto after = std::find_if(heard.begin(), heard.end(), [&](const RenderedSample& s) {
            return c.seekTo + s.start >= c.holeStop;
        });
        ASSERT_NE(after, heard.end());
        EXPECT_LT(std::llabs(after->presented - after->start), stretch / 2)
            << "the sound at " << after->start / MILLISECONDS << " ms was heard at "
            << after->presented / MILLISECONDS << " ms of the stream";
        // The pictures inside the stretch, with the stream time each was shown at; times count
        // from the seek's target.
        std::vector<RenderedSample> inHole;
        for (const RenderedSample& p : RecordedBy(pictures)) {
            const REFERENCE_TIME media = c.seekTo + p.start;
            if (media >= c.holeStart && media < c.holeStop) inHole.push_back(p);
        }
        ASSERT_EQ(static_cast<REFERENCE_TIME>(inHole.size()), stretch / kFrame);
        for (const RenderedSample& p : inHole) {
            EXPECT_GE(p.presented, p.start)
                << "the picture at " << p.start / MILLISECONDS << " ms was shown before its time";
        }
        // The clock went on through the stretch while its pictures were shown: not all at once
        // at its end (half the stretch leaves room for pictures a loaded machine shows late).
        EXPECT_GE(inHole.back().presented - inHole.front().presented,
                  (inHole.back().start - inHole.front().start) / 2)
            << "the stretch's pictures were shown from " << inHole.front().presented / MILLISECONDS
            << " ms to " << inHole.back().presented / MILLISECONDS << " ms of the stream";
    }
}

}  // namespace
