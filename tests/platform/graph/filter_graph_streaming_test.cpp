/*
 * Runs real graphs with streaming threads and checks state changes, seeking, the position, event
 * delivery and completion. Chain builds the usual graph of one source and one sink and keeps its
 * control, seeking and event interfaces. Sink options such as hold, stuck and prerollRequired stop
 * the data at a known point, and WaitUntil or RenderUntil then bring the test and the streaming
 * thread together without sleeps. Times are in UNITS, which is one second in steps of 100
 * nanoseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win_user.h"
#include "tests/graph_support/test_clock.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/graph_support/test_sink.h"
#include "tests/platform/graph/graph_fixture.h"

namespace {

// One source pushing into one sink, in a graph.
struct Chain {
    // The two ComPtr members take their references before the body adds the filters. The raw
    // pointers stay valid as long as the Chain lives, even if a filter leaves the graph.
    explicit Chain(TestSourceOptions sourceOptions = {}, TestSinkOptions sinkOptions = {})
        : graph(MakeGraph()), source(new TestPushSource(sourceOptions)),
          sink(new TestSink(sinkOptions)), sourceRef(source), sinkRef(sink) {
        graph->AddFilter(source, L"source");
        graph->AddFilter(sink, L"sink");
        EXPECT_EQ(graph->ConnectDirect(source->Output(), sink->Pin(), nullptr), S_OK);
        control = Query<IMediaControl>(graph.Get());
        seeking = Query<IMediaSeeking>(graph.Get());
        events = Query<IMediaEventEx>(graph.Get());
    }
    ComPtr<IFilterGraph2> graph;
    TestPushSource* source;
    TestSink* sink;
    ComPtr<IBaseFilter> sourceRef;
    ComPtr<IBaseFilter> sinkRef;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaEventEx> events;
};

// Returns the state even when the call reports an unfinished change, so callers who care about
// that pass hr. The timeout is in milliseconds, and 0 asks without waiting.
OAFilterState StateOf(IMediaControl* control, HRESULT* hr = nullptr, long timeout = 5000) {
    OAFilterState state = -1;
    HRESULT result = control->GetState(timeout, &state);
    if (hr) {
        *hr = result;
    }
    return state;
}

TEST(FilterGraphStreaming, RunPauseStopReachEveryFilter) {
    Chain chain;
    ASSERT_EQ(chain.control->Run(), S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Running);
    EXPECT_EQ(chain.sink->State(), State_Running);
    EXPECT_EQ(chain.source->State(), State_Running);
    // Being in the running state does not yet prove that data flows, so this waits until a sample
    // has arrived.
    EXPECT_TRUE(chain.sink->WaitUntil([&] { return chain.sink->receivedLocked() > 0; }));

    ASSERT_EQ(chain.control->Pause(), S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Paused);
    EXPECT_EQ(chain.source->State(), State_Paused);

    ASSERT_EQ(chain.control->Stop(), S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Stopped);
    EXPECT_EQ(chain.sink->State(), State_Stopped);
    EXPECT_EQ(chain.source->State(), State_Stopped);
    // Stopped again from stopped, and run again after a stop.
    EXPECT_EQ(chain.control->Stop(), S_OK);
    ASSERT_EQ(chain.control->Run(), S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Running);
}

TEST(FilterGraphStreaming, GetStateReportsTheTargetWhileAChangeIsPending) {
    TestSourceOptions sourceOptions;
    // The source sends nothing until ReleaseGate, and the sink needs a sample to finish its change
    // of state. Together they keep the transition open for as long as the test wants.
    sourceOptions.holdUntilReleased = true;
    TestSinkOptions sinkOptions;
    sinkOptions.prerollRequired = true;
    Chain chain(sourceOptions, sinkOptions);
    // The run waits for the sink's first sample, the caller for a moment only.
    ASSERT_EQ(chain.control->Run(), S_FALSE);
    HRESULT hr = S_OK;
    // With a timeout of 0 the answer is the state being headed for, and the intermediate code
    // tells the caller that it has not been reached.
    EXPECT_EQ(StateOf(chain.control.Get(), &hr, 0), State_Running);
    EXPECT_EQ(hr, VFW_S_STATE_INTERMEDIATE);

    chain.source->ReleaseGate();
    EXPECT_EQ(StateOf(chain.control.Get(), &hr, 10000), State_Running);
    EXPECT_EQ(hr, S_OK);
}

TEST(FilterGraphStreaming, SeekingWhileRunningFlushesAndStartsANewSegment) {
    TestSinkOptions sinkOptions;
    // The sink holds samples back, so some are still queued when the seek arrives and the flush
    // has something to discard.
    sinkOptions.hold = 3;
    Chain chain({}, sinkOptions);
    ASSERT_EQ(chain.control->Run(), S_OK);
    ASSERT_TRUE(chain.sink->RenderUntil(UNITS / 10));

    // CheckCapabilities answers S_OK only if everything asked for is available; here that is the
    // one flag.
    DWORD caps = AM_SEEKING_CanSeekAbsolute;
    EXPECT_EQ(chain.seeking->CheckCapabilities(&caps), S_OK);
    LONGLONG duration = 0;
    EXPECT_EQ(chain.seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 2 * UNITS);

    LONGLONG target = UNITS;
    ASSERT_EQ(chain.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Running);
    // The graph must pass the seek on exactly once.
    EXPECT_EQ(chain.source->Output()->seeks, 1);
    EXPECT_GE(chain.sink->Flushes(), 1);
    ASSERT_TRUE(chain.sink->RenderUntil(UNITS + UNITS / 10));
    // The newest segment has to start at the target, because sample times after the seek count
    // from there.
    EXPECT_EQ(chain.sink->Segments().back(), UNITS);

    // What played after the seek starts exactly at the target.
    std::vector<PlayedSample> played = chain.sink->Played();
    auto first = std::find_if(played.begin(), played.end(),
                              [](const PlayedSample& p) { return p.start >= UNITS; });
    ASSERT_NE(first, played.end());
    EXPECT_EQ(first->start, UNITS);
    // The sample before it is the last one played ahead of the seek and ends at a tenth of a
    // second. A later stop time would mean that held samples were played instead of flushed.
    EXPECT_EQ(first[-1].stop, UNITS / 10);
}

TEST(FilterGraphStreaming, ASeekWaitingOnAStuckRendererLeavesTheGraphAnswering) {
    TestSinkOptions sinkOptions;
    sinkOptions.stuck = true;
    Chain chain({}, sinkOptions);
    ASSERT_EQ(chain.control->Run(), S_OK);
    // The seek must not start before the sink is blocking the source's thread, or it could finish
    // without waiting.
    ASSERT_TRUE(chain.sink->WaitUntil([&] { return chain.sink->stuckLocked(); }));

    // The seek flushes the sink and then waits for the source's thread, which the sink holds.
    std::promise<HRESULT> sought;
    // SetPositions blocks until the sink lets go, so it needs a thread of its own. The promise
    // carries its result back.
    std::thread seeker([&] {
        LONGLONG target = UNITS;
        sought.set_value(chain.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning,
                                                     nullptr, AM_SEEKING_NoPositioning));
    });
    std::future<HRESULT> seekDone = sought.get_future();
    // A flush at the sink shows that the seek is under way, so the reads below fall inside it.
    ASSERT_TRUE(chain.sink->WaitUntil([&] { return chain.sink->flushesLocked() > 0; }));

    // Meanwhile another thread reads the graph, as a window's timer does: nothing there waits for
    // the seek.
    auto reads = std::async(std::launch::async, [&] {
        OAFilterState state = -1;
        chain.control->GetState(0, &state);
        LONGLONG position = -1;
        chain.seeking->GetCurrentPosition(&position);
        ComPtr<IEnumFilters> filters;
        chain.graph->EnumFilters(filters.Out());
        chain.events.As<IMediaEventSink>()->Notify(EC_VIDEO_SIZE_CHANGED, 0, 0);
        return state;
    });
    // A deadline only guards the run against a hang: a graph that holds its lock waits until the
    // sink lets go.
    bool answered = reads.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A wait of zero only polls. A timeout means that the seek was still blocked when the reads
    // ended, and without that the test would prove nothing.
    bool seekWasWaiting = seekDone.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    // The sink has to let go before the join, since the seek cannot return until then. The results
    // are checked afterwards, so a failed check does not leave a thread stuck.
    chain.sink->Unstick();
    seeker.join();
    EXPECT_TRUE(answered) << "the graph's lock was held while the seek waited on a filter";
    EXPECT_TRUE(seekWasWaiting);
    // The running graph is paused for the duration of the seek, which the other thread can see; it
    // runs again once the seek is done.
    EXPECT_EQ(reads.get(), State_Paused);
    EXPECT_EQ(seekDone.get(), S_OK);
    EXPECT_EQ(StateOf(chain.control.Get()), State_Running);
    ASSERT_TRUE(chain.sink->WaitUntil([&] { return chain.sink->receivedLocked() > 1; }));
    EXPECT_EQ(chain.sink->Segments().back(), UNITS);
}

TEST(FilterGraphStreaming, PositionFollowsTheClockFromTheSeekPoint) {
    Chain chain({}, [] {
        TestSinkOptions o;
        o.hold = 2;
        return o;
    }());
    ComPtr<TestClock> clock(new TestClock);
    ASSERT_EQ(Query<IMediaFilter>(chain.graph.Get())->SetSyncSource(clock.Get()), S_OK);
    // The clock starts at 5 seconds and not at 0, so a position taken straight from the clock
    // would be noticed.
    clock->Set(5 * UNITS);
    ASSERT_EQ(chain.control->Run(), S_OK);
    clock->Set(5 * UNITS + 3 * UNITS / 10);
    LONGLONG position = 0;
    ASSERT_EQ(chain.seeking->GetCurrentPosition(&position), S_OK);
    // Clock time 5.3 s minus the 5.0 s at the start of the run gives 0.3 s.
    EXPECT_EQ(position, 3 * UNITS / 10);

    ASSERT_EQ(chain.control->Pause(), S_OK);
    // A jump of the clock during the pause must not move the position.
    clock->Set(9 * UNITS);
    chain.seeking->GetCurrentPosition(&position);
    EXPECT_EQ(position, 3 * UNITS / 10);

    LONGLONG target = UNITS / 2;
    chain.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                AM_SEEKING_NoPositioning);
    ASSERT_EQ(chain.control->Run(), S_OK);
    clock->Set(9 * UNITS + UNITS / 10);
    chain.seeking->GetCurrentPosition(&position);
    // The new run starts at clock time 9.0 s from the seek point 0.5 s, so 9.1 s on the clock
    // gives 0.6 s.
    EXPECT_EQ(position, UNITS / 2 + UNITS / 10);
}

// Messages the notify window received, in order: (message, lParam).
std::vector<std::pair<UINT, LPARAM>> g_windowMessages;

// Records application messages and leaves the rest, such as those sent while the window is
// created, to the default handling. The record is a global because a window procedure is a plain
// function without an object.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP) {
        g_windowMessages.emplace_back(message, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(FilterGraphStreaming, EventsReachTheWindowInOrderFromAnyThread) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = L"ZoGraphEventsTest";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"ZoGraphEventsTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    g_windowMessages.clear();

    Chain chain;
    const UINT notifyMessage = WM_APP + 5;
    // The last argument, 77, is a value of the caller's choice that comes back as lParam of each
    // message.
    ASSERT_EQ(chain.events->SetNotifyWindow(reinterpret_cast<LONG_PTR>(window), notifyMessage, 77),
              S_OK);
    std::thread streaming([&] {
        for (long i = 0; i < 20; ++i) {
            chain.sink->NotifyEvent(EC_VIDEO_SIZE_CHANGED, i, 0);
        }
    });
    // All twenty events are queued before the first is read, so the order can be checked without a
    // race.
    streaming.join();

    // Each notification makes the window read the queue, as a player's window procedure does.
    std::vector<long> read;
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        long code = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        // The first message already drains all twenty events here, and the other nineteen find the
        // queue empty. Messages and events are therefore counted separately below.
        while (chain.events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            EXPECT_EQ(code, EC_VIDEO_SIZE_CHANGED);
            read.push_back(static_cast<long>(p1));
            // Event parameters may own resources, so every event taken from the queue is handed
            // back for freeing.
            chain.events->FreeEventParams(code, p1, p2);
        }
    }
    std::vector<long> expected;
    for (long i = 0; i < 20; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(read, expected);
    ASSERT_EQ(g_windowMessages.size(), 20u);
    for (const auto& [message, lParam] : g_windowMessages) {
        EXPECT_EQ(message, notifyMessage);
        EXPECT_EQ(lParam, 77);
    }

    // Without a window nothing is posted, and an empty queue answers E_ABORT.
    chain.events->SetNotifyWindow(0, 0, 0);
    chain.sink->NotifyEvent(EC_VIDEO_SIZE_CHANGED, 0, 0);
    EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    long code = 0;
    LONG_PTR p1 = 0;
    LONG_PTR p2 = 0;
    // The event is still queued although no message announced it: clearing the window stops the
    // posting, not the collecting.
    EXPECT_EQ(chain.events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(chain.events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    DestroyWindow(window);
    UnregisterClassW(L"ZoGraphEventsTest", nullptr);
}

TEST(FilterGraphStreaming, CompleteComesOnceAfterEveryRendererFinished) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    TestSourceOptions shortOptions;
    // This stream lasts a tenth of a second and runs straight through, while the other sink holds
    // its samples, so the two renderers finish in a fixed order.
    shortOptions.duration = UNITS / 10;
    auto* shortSource = new TestPushSource(shortOptions);
    auto* quickSink = new TestSink;
    auto* longSource = new TestPushSource;
    TestSinkOptions holdOptions;
    holdOptions.hold = 2;
    auto* slowSink = new TestSink(holdOptions);
    graph->AddFilter(shortSource, L"short");
    graph->AddFilter(quickSink, L"quick sink");
    graph->AddFilter(longSource, L"long");
    graph->AddFilter(slowSink, L"slow sink");
    ASSERT_EQ(graph->ConnectDirect(shortSource->Output(), quickSink->Pin(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(longSource->Output(), slowSink->Pin(), nullptr), S_OK);
    ComPtr<IMediaEventEx> events = Query<IMediaEventEx>(graph.Get());
    ASSERT_EQ(Query<IMediaControl>(graph.Get())->Run(), S_OK);

    // Waits for the end of the short stream to reach its sink; checking earlier would say nothing
    // about the graph holding the event back.
    ASSERT_TRUE(quickSink->WaitUntil([&] { return quickSink->endsLocked() == 1; }));
    long code = 0;
    LONG_PTR p1 = 0;
    LONG_PTR p2 = 0;
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT) << "one renderer is still playing";

    // The bound lies past the end of the longer stream, so everything is rendered.
    ASSERT_TRUE(slowSink->RenderUntil(3 * UNITS));
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 60000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Two renderers finished but only one completion may be queued.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    // The event has already been read, yet the wait succeeds at once with a timeout of 0.
    // Completion is therefore remembered apart from the event queue.
    EXPECT_EQ(events->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
}

}  // namespace
