/*
 * Drives a DirectShow stream switcher through real filter graphs and checks which input reaches
 * its output. Tests build a graph around test sources and a sink, then either switch inputs
 * through IAMStreamSelect and ActivateInput or push hand-made samples straight into an input's
 * Receive. What comes out is read from counters on the sink and the sources. Order matters: inputs
 * are connected before the output, since the output has no type of its own until then, and the
 * first connected input is the active one unless a test switches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/graph/c_mem_allocator.h"
#include "platform/win_sync.h"
#include "player/filters/c_stream_switcher_output_pin.h"
#include "player/filters/is_pcm_audio.h"
#include "tests/player/switcher_fixture.h"

namespace {

// A null pin yields the text "(none)", so a missing pin shows up as a failed comparison instead of
// a null dereference.
std::wstring NameOf(CBasePin* pin) { return pin ? pin->Name() : L"(none)"; }

// A copy of what Info returned that owns no COM memory; of the stream object only its presence is
// kept, so tests have nothing to release.
struct EntryInfo {
    HRESULT hr;
    DWORD flags;
    DWORD group;
    std::wstring name;
    bool hasObject;
};

// Asks Info for one entry, copies the results and frees what the callee handed over. The out
// pointers start as null, so a refused index, such as 5 in a list of 5, leaves nothing to free and
// the caller reads only hr.
EntryInfo InfoOf(IAMStreamSelect* select, long index) {
    EntryInfo e{};
    AM_MEDIA_TYPE* mt = nullptr;
    LPWSTR name = nullptr;
    IUnknown* object = nullptr;
    DWORD lcid = 0;
    e.hr = select->Info(index, &mt, &e.flags, &lcid, &e.group, &name, &object, nullptr);
    if (name) {
        e.name = name;
        // Info allocates the name with the COM task allocator and the caller must free it, which
        // is why the text is copied first.
        CoTaskMemFree(name);
    }
    e.hasObject = object != nullptr;
    if (object) {
        // Info returns the object with a reference added for the caller; without this Release the
        // upstream object would leak.
        object->Release();
    }
    // DeleteMediaType accepts null, so the failure path needs no check.
    DeleteMediaType(mt);
    return e;
}

// A sample of `bytes` bytes from an allocator of its own, outside any connection.
ComPtr<IMediaSample> LooseSample(ComPtr<IMemAllocator>* holder, long bytes) {
    // The allocator goes into the caller's holder, so it stays referenced for as long as the test
    // uses the sample.
    CMemAllocator::CreateInstance(nullptr, IID_IMemAllocator, holder->OutVoid());
    // One buffer, byte alignment 1, no prefix. Properties must be set before Commit, and GetBuffer
    // fails on an allocator that is not committed, so the three calls below keep this order.
    ALLOCATOR_PROPERTIES request{1, bytes, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    (*holder)->SetProperties(&request, &actual);
    (*holder)->Commit();
    IMediaSample* sample = nullptr;
    (*holder)->GetBuffer(&sample, nullptr, nullptr, 0);
    // The buffer's capacity and its data length are separate values; setting the length makes the
    // switcher see a sample of exactly this size.
    sample->SetActualDataLength(bytes);
    REFERENCE_TIME start = 0;
    // UNITS is one second in 100 ns steps, so the sample lasts 100,000 steps or 10 ms, whatever
    // its byte count.
    REFERENCE_TIME stop = UNITS / 100;
    sample->SetTime(&start, &stop);
    // GetBuffer already returned a reference, so Attach takes it over rather than adding a second
    // one.
    return ComPtr<IMediaSample>::Attach(sample);
}

// The pin count is the output plus the inputs, one of them free: 2 pins at the start, 3 after one
// source, 4 after two.
TEST(StreamSwitcher, KeepsOneFreeInputNumberedByPinVersion) {
    SwitcherGraph g;
    ASSERT_EQ(g.switcher->GetPinCount(), 2);
    EXPECT_EQ(NameOf(g.switcher->GetPin(0)), L"Out");
    EXPECT_EQ(g.switcher->GetPin(0)->Direction(), PINDIR_OUTPUT);
    EXPECT_EQ(NameOf(g.switcher->GetPin(1)), L"Channel 1");
    EXPECT_EQ(g.switcher->GetPin(2), nullptr);
    // Out of range indexes on both sides give null instead of reading past the pin list.
    EXPECT_EQ(g.switcher->GetPin(-1), nullptr);

    g.AddSource(Manual());
    ASSERT_EQ(g.switcher->GetPinCount(), 3);
    EXPECT_EQ(NameOf(g.switcher->GetPin(2)), L"Channel 2");
    g.AddSource(Manual());
    ASSERT_EQ(g.switcher->GetPinCount(), 4);
    EXPECT_EQ(NameOf(g.switcher->GetPin(3)), L"Channel 3");
    // The first input to connect becomes active, and a later connection does not take that over.
    EXPECT_TRUE(g.Input(1)->IsActive());
    EXPECT_FALSE(g.Input(2)->IsActive());

    // A disconnected input stays, and its number is not given out again.
    g.graph->Disconnect(g.Input(2));
    // The graph's Disconnect breaks only the pin it is given, so the source's end must be
    // disconnected as well before the link is really gone.
    static_cast<TestPushSource*>(g.sources[1].Get())->Output()->Disconnect();
    // Channels 2 and 3 are now both free. This source uses one and the count stays 4; the next
    // uses the last free one, so Channel 4 is added and the count becomes 5.
    g.AddSource(Manual());
    EXPECT_EQ(g.switcher->GetPinCount(), 4);
    g.AddSource(Manual());
    ASSERT_EQ(g.switcher->GetPinCount(), 5);
    EXPECT_EQ(NameOf(g.switcher->GetPin(4)), L"Channel 4");
}

TEST(StreamSwitcher, RefusesTypesItsSubclassRefuses) {
    SwitcherGraph g;
    TestSourceOptions video = Manual();
    video.types = {MakeBareType(MEDIATYPE_Video, GUID_NULL)};
    auto* source = new TestPushSource(video);
    ComPtr<IBaseFilter> ref(source);
    g.graph->AddFilter(source, L"video");
    // The source offers nothing but a video type, so there is no other type the connection could
    // fall back on.
    EXPECT_TRUE(FAILED(g.graph->ConnectDirect(source->Output(), g.Input(1), nullptr)));
    CMediaType pcm = MakePcmType();
    EXPECT_EQ(g.Input(1)->QueryAccept(&pcm), S_OK);
    CMediaType float32 = MakeExtensibleType(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    // S_FALSE is a success code, so a refusal has to be compared exactly; FAILED would not notice
    // it.
    EXPECT_EQ(g.Input(1)->QueryAccept(&float32), S_FALSE);
    // The output cannot connect before an input is.
    CMediaType mt;
    EXPECT_EQ(g.switcher->OutputPin()->GetMediaType(0, &mt), E_UNEXPECTED);
    // Null arguments are passed on purpose: with no connected input the method has to answer
    // before it looks at either of them.
    EXPECT_EQ(g.switcher->OutputPin()->DecideBufferSize(nullptr, nullptr), E_UNEXPECTED);
    EXPECT_TRUE(FAILED(g.ConnectOutput()));
    // Nor can the switcher feed itself.
    g.AddSource(Manual());
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    // Input 2 is the free one left after the source took input 1, so the refusal is due to the pin
    // offered and not to an existing connection.
    EXPECT_EQ(g.Input(2)->CheckConnect(g.switcher->OutputPin()), E_FAIL);
}

// The chain is asked once the inputs are listed (or the graph pauses), never from inside the
// connection, where the upstream filter's lock is held.
TEST(StreamSwitcher, NamesInputsAfterTheirUpstreamChain) {
    SwitcherGraph g;
    TestSourceOptions file = Manual();
    // The path mixes both separators. The name is what follows the last one of either kind, here
    // song.wav.
    file.file = L"C:\\media\\clips/song.wav";
    file.selectorStreams = {{MEDIATYPE_Audio, L"Only", AMSTREAMSELECTINFO_ENABLED}};
    TestPushSource* song = g.AddSource(file);
    TestSourceOptions forked = Manual();
    forked.file = L"/media/film.mkv";
    forked.outputNames = {L"Audio English", L"Audio French"};
    TestPushSource* film = g.AddSource(forked, 1);
    TestSourceOptions plain = Manual();
    g.AddSource(plain);
    // Read before Count below, so a zero here speaks for the connections alone and not for the
    // later naming.
    EXPECT_EQ(song->askedWhileConnecting, 0);
    EXPECT_EQ(film->askedWhileConnecting, 0);

    DWORD count = 0;
    ASSERT_EQ(g.select->Count(&count), S_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(g.Input(1)->Name(), L"song.wav");
    // The comparison is exact, so the blank at the end is part of the expected name.
    EXPECT_EQ(g.Input(2)->Name(), L"Audio French ");
    // The source behind this input has two outputs, and such an input must not block: a wait would
    // hold the upstream thread, which may also serve the other output.
    EXPECT_FALSE(g.Input(2)->CanBlock());
    EXPECT_TRUE(g.Input(1)->CanBlock());
    // With no file name and no named outputs upstream, the pin keeps its numbered default name.
    EXPECT_EQ(g.Input(3)->Name(), L"Channel 3");
}

TEST(StreamSwitcher, ListsPlainInputsAndUpstreamAudioStreams) {
    SwitcherGraph g;
    g.AddSource(Manual());
    TestSourceOptions selecting = Manual();
    selecting.file = L"/media/film.mkv";
    // Only the audio streams of a selector are listed, so this source adds three entries and the
    // video stream none. With one plain input before it and a single-stream file after it the list
    // has 1 + 3 + 1 = 5 entries.
    selecting.selectorStreams = {{MEDIATYPE_Video, L"Video", 0},
                                 {MEDIATYPE_Audio, L"English", AMSTREAMSELECTINFO_ENABLED},
                                 {MEDIATYPE_Audio, L"French", 0},
                                 {MEDIATYPE_Audio, L"German", 0}};
    g.AddSource(selecting);
    TestSourceOptions single = Manual();
    single.file = L"/media/one.wav";
    single.selectorStreams = {{MEDIATYPE_Audio, L"Only", AMSTREAMSELECTINFO_ENABLED}};
    g.AddSource(single);
    ASSERT_EQ(g.ConnectOutput(), S_OK);

    DWORD count = 0;
    ASSERT_EQ(g.select->Count(&count), S_OK);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(g.select->Count(nullptr), E_POINTER);

    EntryInfo first = InfoOf(g.select.Get(), 0);
    EXPECT_EQ(first.hr, S_OK);
    // This is the active input, and a plain entry shows that through the exclusive flag.
    EXPECT_EQ(first.flags, AMSTREAMSELECTINFO_EXCLUSIVE);
    EXPECT_EQ(first.group, 0u);
    EXPECT_EQ(first.name, L"Channel 1");
    EXPECT_FALSE(first.hasObject);

    // The selector's streams, inactive input: flags 0, group by the selector's own flags.
    EntryInfo english = InfoOf(g.select.Get(), 1);
    EXPECT_EQ(english.name, L"English");
    EXPECT_EQ(english.flags, 0u);
    // The group tells the selector's own choice apart from the switcher's: English is enabled in
    // the selector and gets 2, German is not and gets 1, while flags stay 0 for both because the
    // input is inactive.
    EXPECT_EQ(english.group, 2u);
    EXPECT_TRUE(english.hasObject);
    EntryInfo german = InfoOf(g.select.Get(), 3);
    EXPECT_EQ(german.name, L"German");
    EXPECT_EQ(german.group, 1u);

    // A single-stream file is one plain entry named after the pin.
    EntryInfo only = InfoOf(g.select.Get(), 4);
    EXPECT_EQ(only.name, L"one.wav");
    EXPECT_EQ(only.flags, 0u);
    EXPECT_EQ(only.group, 0u);

    // Valid indexes run from 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(InfoOf(g.select.Get(), 5).hr, E_INVALIDARG);
    EXPECT_EQ(InfoOf(g.select.Get(), -1).hr, E_INVALIDARG);
    // The out parameters are optional; a caller may pass null for those it does not want.
    EXPECT_EQ(g.select->Info(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              S_OK);
}

TEST(StreamSwitcher, EnableRefusesWhatItCannotDoAndKeepsTheGraphRunning) {
    SwitcherGraph g;
    g.AddSource(Tone(440));
    g.AddSource(Tone(880));
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    DWORD count = 0;
    g.select->Count(&count);
    EXPECT_EQ(g.select->Enable(1, 0), E_NOTIMPL);
    EXPECT_EQ(g.select->Enable(1, AMSTREAMSELECTENABLE_ENABLEALL), E_NOTIMPL);
    // Entries count from zero, so the count itself is the first invalid index.
    EXPECT_EQ(g.select->Enable(static_cast<long>(count), AMSTREAMSELECTENABLE_ENABLE),
              E_INVALIDARG);
    // The refused calls must leave the selection as it was, not merely return an error.
    EXPECT_TRUE(g.Input(1)->IsActive());
    // Starts at the value of State_Stopped, so a GetState that wrote nothing would fail the check
    // for running.
    OAFilterState state = 0;
    EXPECT_EQ(g.control->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, State_Running);

    // Both inputs are plain entries, so entry 1 is input 2: entries start at 0 and input pins at
    // 1.
    ASSERT_EQ(g.select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    EXPECT_TRUE(g.Input(2)->IsActive());
    EXPECT_FALSE(g.Input(1)->IsActive());
    EXPECT_EQ(g.control->GetState(5000, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    // The seek back went to every source.
    EXPECT_EQ(static_cast<TestPushSource*>(g.sources[0].Get())->Output()->seeks, 1);
    EXPECT_EQ(static_cast<TestPushSource*>(g.sources[1].Get())->Output()->seeks, 1);
    g.control->Stop();
}

TEST(StreamSwitcher, EnablingASelectorStreamTellsTheSelector) {
    SwitcherGraph g;
    g.AddSource(Manual());
    TestSourceOptions selecting = Manual();
    selecting.selectorStreams = {{MEDIATYPE_Audio, L"A", 0}, {MEDIATYPE_Audio, L"B", 0}};
    TestPushSource* source = g.AddSource(selecting);
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    // Entry 0 is the plain input, 1 is stream A and 2 is stream B. Enabling B must both forward
    // the choice to the selector once and make its input active.
    ASSERT_EQ(g.select->Enable(2, AMSTREAMSELECTENABLE_ENABLE), S_OK);
    EXPECT_EQ(source->selectorEnables, 1);
    EXPECT_TRUE(g.Input(2)->IsActive());
}

TEST(StreamSwitcher, InactiveNonBlockingInputRefusesAtOnce) {
    SwitcherGraph g;
    g.AddSource(Manual());
    TestSourceOptions forked = Manual();
    forked.outputNames = {L"A", L"B"};
    g.AddSource(forked);
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Receive below runs on the test's own thread, so an input that could block would hang the
    // test; this check stops it first.
    ASSERT_FALSE(g.Input(2)->CanBlock());
    ComPtr<IMemAllocator> allocator;
    ComPtr<IMediaSample> sample = LooseSample(&allocator, 160);
    EXPECT_EQ(g.Input(2)->Receive(sample.Get()), E_FAIL);
    EXPECT_EQ(g.sink->Received(), 0);
    // The active input delivers.
    EXPECT_EQ(g.Input(1)->Receive(sample.Get()), S_OK);
    EXPECT_EQ(g.sink->Received(), 1);
    g.control->Stop();
}

// Each way out of a blocked Receive on an inactive blocking input, and what Receive then answers.
struct ReleaseCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique among the cases.
    const char* name;
    HRESULT expected;
    // Runs on the test's thread while another thread sits inside Receive on input 2.
    std::function<void(SwitcherGraph&)> release;
};

class BlockedInput : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(BlockedInput, IsReleasedAndAnswers) {
    SwitcherGraph g;
    g.AddSource(Manual());
    g.AddSource(Manual());
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // An input that cannot block would return E_FAIL at once and there would be nothing to
    // release.
    ASSERT_TRUE(g.Input(2)->CanBlock());
    ComPtr<IMemAllocator> allocator;
    ComPtr<IMediaSample> sample = LooseSample(&allocator, 160);

    // The async policy forces a thread of its own; a deferred call would not start until get. The
    // future is declared after the graph and the sample, so its destructor waits for Receive
    // before either is destroyed.
    auto receive = std::async(std::launch::async,
                              [&] { return g.Input(2)->Receive(sample.Get()); });
    // Released only once Receive waits, so each case releases a blocked input, not one that has
    // yet to block.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The ten second limit turns a Receive that never blocks into a failed check instead of an
    // endless loop.
    while (g.Input(2)->BlockEvent().Waiting() == 0 && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g.Input(2)->BlockEvent().Waiting(), 1)
        << "an inactive blocking input holds the sample";
    // A zero wait only polls: timeout means that Receive is still running.
    EXPECT_EQ(receive.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    GetParam().release(g);
    ASSERT_EQ(receive.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(receive.get(), GetParam().expected);
    g.control->Stop();
}

// Four cases end with the sample dropped and S_FALSE; only switching to the waiting input lets it
// through with S_OK. SwitchAway activates input 1, which is active already, so even a switch that
// changes nothing must wake the waiter.
INSTANTIATE_TEST_SUITE_P(
    StreamSwitcher, BlockedInput,
    ::testing::Values(
        ReleaseCase{"Flush", S_FALSE, [](SwitcherGraph& g) { g.Input(2)->BeginFlush(); }},
        ReleaseCase{"Stop", S_FALSE, [](SwitcherGraph& g) { g.control->Stop(); }},
        ReleaseCase{"Disconnect", S_FALSE, [](SwitcherGraph& g) { g.Input(2)->Disconnect(); }},
        ReleaseCase{"SwitchAway", S_FALSE,
                    [](SwitcherGraph& g) { g.switcher->ActivateInput(g.Input(1)); }},
        ReleaseCase{"SwitchToIt", S_OK,
                    [](SwitcherGraph& g) { g.switcher->ActivateInput(g.Input(2)); }}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST(StreamSwitcher, LargerSampleGrowsTheOutputAllocator) {
    SwitcherGraph g;
    g.AddSource(Manual());
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ALLOCATOR_PROPERTIES props{};
    // The same pointer is read again after the large sample, so the growth has to show on this
    // allocator and not on a replacement.
    IMemAllocator* output = g.switcher->OutputPin()->Allocator();
    ASSERT_TRUE(output);
    output->GetProperties(&props);
    EXPECT_EQ(props.cBuffers, 8) << "audio gets at least 8 buffers";
    EXPECT_EQ(props.cbBuffer, 160);
    ASSERT_EQ(g.control->Run(), S_OK);

    ComPtr<IMemAllocator> allocator;
    // 1000 bytes do not fit the 160 byte buffers, which forces the allocator to grow, with one
    // flush downstream.
    ComPtr<IMediaSample> big = LooseSample(&allocator, 1000);
    ASSERT_EQ(g.Input(1)->Receive(big.Get()), S_OK);
    output->GetProperties(&props);
    // A lower bound, because an allocator may grant more than it was asked for.
    EXPECT_GE(props.cbBuffer, 1000);
    EXPECT_GE(props.cBuffers, 8);
    EXPECT_EQ(g.sink->Flushes(), 1);
    std::vector<PlayedSample> played = g.sink->Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].length, 1000);
    EXPECT_TRUE(played[0].carriedType);

    // A sample that fits needs no new allocator and no flush.
    ComPtr<IMemAllocator> smallAllocator;
    // 100 bytes fit the grown buffers, so the flush count must stay at 1.
    ComPtr<IMediaSample> small = LooseSample(&smallAllocator, 100);
    ASSERT_EQ(g.Input(1)->Receive(small.Get()), S_OK);
    EXPECT_EQ(g.sink->Flushes(), 1);
    g.control->Stop();
}

TEST(StreamSwitcher, ANewTypeDroppedDownstreamGoesOutAgainWithTheNextSample) {
    SwitcherGraph g;
    g.AddSource(Manual());
    TestSourceOptions stereo = Manual();
    // Two channels make this input's type differ from the first one's, so switching to it has to
    // announce a new type downstream.
    stereo.types = {MakePcmType(8000, 2)};
    g.AddSource(stereo);
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    g.switcher->ActivateInput(g.Input(2));
    ComPtr<IMemAllocator> allocator;
    ComPtr<IMediaSample> sample = LooseSample(&allocator, 160);
    // Downstream flushes while the first sample of the new input, the one with its type, comes.
    g.sink->Pin()->BeginFlush();
    // The sink refuses the sample while flushing, so the type travelling with it is lost too. The
    // switcher must not count the type as delivered.
    EXPECT_EQ(g.Input(2)->Receive(sample.Get()), S_FALSE);
    g.sink->Pin()->EndFlush();
    EXPECT_EQ(g.Input(2)->Receive(sample.Get()), S_OK);
    std::vector<PlayedSample> played = g.sink->Played();
    // Only the second sample arrived, so the type found on it was sent again.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].carriedType);
    EXPECT_EQ(g.switcher->OutputPin()->CurrentMediaType(), MakePcmType(8000, 2));
    g.control->Stop();
}

TEST(StreamSwitcher, EndOfStreamOfAnInactiveInputIsSwallowedButSegmentsPass) {
    SwitcherGraph g;
    g.AddSource(Manual());
    g.AddSource(Manual());
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // The caller gets S_OK although nothing is passed on; otherwise an unused source that ends
    // first would end playback of the active one.
    EXPECT_EQ(g.Input(2)->EndOfStream(), S_OK);
    EXPECT_EQ(g.sink->EndsOfStream(), 0);
    // Start and stop differ, one and two seconds, so the check below would notice if the two were
    // swapped.
    EXPECT_EQ(g.Input(2)->NewSegment(UNITS, 2 * UNITS, 1.0), S_OK);
    EXPECT_EQ(g.sink->Segments().back(), UNITS);
    EXPECT_EQ(g.Input(1)->EndOfStream(), S_OK);
    EXPECT_EQ(g.sink->EndsOfStream(), 1);
    // The free input is not connected.
    EXPECT_EQ(g.Input(3)->EndOfStream(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(g.Input(3)->BeginFlush(), VFW_E_NOT_CONNECTED);
    g.control->Stop();
}

TEST(StreamSwitcher, SeekingReadsTheActiveInputAndSetsEveryInput) {
    SwitcherGraph g;
    TestSourceOptions shorter = Manual();
    shorter.duration = UNITS;
    TestPushSource* a = g.AddSource(shorter);
    TestPushSource* b = g.AddSource(Manual());
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(g.switcher->OutputPin());
    ASSERT_TRUE(seeking);
    LONGLONG duration = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    // The first source is the active input, so its one second is the duration reported.
    EXPECT_EQ(duration, UNITS);

    LONGLONG position = UNITS / 2;
    EXPECT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(a->Output()->seeks, 1);
    EXPECT_EQ(b->Output()->seeks, 1);

    // A zero rate is rejected before it reaches a source, which the call counts on the next line
    // prove.
    EXPECT_EQ(seeking->SetRate(0.0), E_INVALIDARG);
    EXPECT_EQ(a->Output()->rateCalls + b->Output()->rateCalls, 0);
    EXPECT_EQ(seeking->SetRate(1.0), S_OK);
    // One call on each of the two sources, so the inactive one keeps the same rate and is ready
    // for a switch.
    EXPECT_EQ(a->Output()->rateCalls + b->Output()->rateCalls, 2);

    ComPtr<IMediaPosition> position2 = QueryAs<IMediaPosition>(g.switcher->OutputPin());
    ASSERT_TRUE(position2);
    // IMediaPosition is a second way to set the rate and must apply the same refusal.
    EXPECT_EQ(position2->put_Rate(0.0), E_INVALIDARG);

    // Without an active input there is nothing to ask.
    g.switcher->ActivateInput(nullptr);
    EXPECT_EQ(seeking->GetDuration(&duration), E_NOTIMPL);
    EXPECT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              E_NOTIMPL);
}

}  // namespace

namespace {

// Given as class id to one source below; it is what makes the input connected to that source offer
// IPinConnection.
REELSMITH_GUID(CLSID_PinConnectionPeerForTest, 0x138130AF, 0xA79B, 0x45D5, 0xB4, 0xAA, 0x87, 0x69,
               0x74, 0x57, 0xBA, 0x87);

TEST(StreamSwitcher, PinConnectionOnlyForItsPeerAndEndOfStreamSignalsItsEvent) {
    SwitcherGraph g;
    g.AddSource(Manual());
    TestSourceOptions peer = Manual();
    peer.clsid = CLSID_PinConnectionPeerForTest;
    g.AddSource(peer);
    ASSERT_EQ(g.ConnectOutput(), S_OK);
    // Whether the interface is offered depends on the filter connected upstream, so an ordinary
    // source and a free input both get none.
    EXPECT_FALSE(QueryAs<IPinConnection>(static_cast<IPin*>(g.Input(1))));
    EXPECT_FALSE(QueryAs<IPinConnection>(static_cast<IPin*>(g.Input(3)))) << "unconnected";
    ComPtr<IPinConnection> connection = QueryAs<IPinConnection>(static_cast<IPin*>(g.Input(2)));
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->IsEndPin(), S_OK);

    ASSERT_EQ(g.control->Run(), S_OK);
    // The input has to be active, as an inactive one swallows its end of stream and the sink check
    // at the end could not pass.
    g.switcher->ActivateInput(g.Input(2));
    // Manual reset and initially unsignalled, so the zero wait below succeeds only if EndOfStream
    // has already set it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(connection->NotifyEndOfStream(event), S_OK);
    EXPECT_EQ(g.Input(2)->EndOfStream(), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(g.sink->EndsOfStream(), 0) << "the end of stream went to the event instead";
    // The event is used up by the first end of stream; the second one goes downstream as usual.
    EXPECT_EQ(g.Input(2)->EndOfStream(), S_OK);
    EXPECT_EQ(g.sink->EndsOfStream(), 1);
    g.control->Stop();
    CloseHandle(event);
}

// A switcher whose transform skips every sample.
class SkippingSwitcher final : public CStreamSwitcherFilter {
public:
    explicit SkippingSwitcher(HRESULT* hr) : CStreamSwitcherFilter(nullptr, hr, GUID_NULL) {}
    HRESULT CheckMediaType(const CMediaType* mt) override { return IsPcmAudio(mt); }
    // S_FALSE tells the base class to drop the sample without treating it as an error.
    HRESULT Transform(IMediaSample*, IMediaSample*) override { return S_FALSE; }
};

TEST(StreamSwitcher, SkippedSamplesReportOneQualityChange) {
    CoInitialize(nullptr);
    ComPtr<IFilterGraph2> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2, graph.OutVoid());
    HRESULT hr = E_FAIL;
    auto* switcher = new SkippingSwitcher(&hr);
    ComPtr<IBaseFilter> switcherRef(switcher);
    auto* source = new TestPushSource(Manual());
    ComPtr<IBaseFilter> sourceRef(source);
    auto* sink = new TestSink;
    ComPtr<IBaseFilter> sinkRef(sink);
    graph->AddFilter(switcher, L"switcher");
    graph->AddFilter(source, L"source");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), switcher->GetPin(1), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(switcher->GetPin(0), sink->Pin(), nullptr), S_OK);
    ASSERT_EQ(QueryAs<IMediaControl>(graph.Get())->Run(), S_OK);
    ComPtr<IMemAllocator> allocator;
    ComPtr<IMediaSample> sample = LooseSample(&allocator, 160);
    auto* input = static_cast<CStreamSwitcherInputPin*>(switcher->GetPin(1));
    // Skipping is not a failure to the upstream filter: it gets S_OK and keeps sending, while the
    // sink receives nothing.
    EXPECT_EQ(input->Receive(sample.Get()), S_OK);
    EXPECT_EQ(input->Receive(sample.Get()), S_OK);
    EXPECT_EQ(sink->Received(), 0);
    ComPtr<IMediaEventEx> events = QueryAs<IMediaEventEx>(graph.Get());
    long code = 0;
    // Both parameters start at -1 so that the zeros expected below must come from the event
    // itself.
    LONG_PTR p1 = -1;
    LONG_PTR p2 = -1;
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_QUALITY_CHANGE);
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p2, 0);
    // E_ABORT on a zero wait means that the queue is empty, so two skipped samples raised a single
    // event.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    QueryAs<IMediaControl>(graph.Get())->Stop();
}

}  // namespace

namespace {

TEST(StreamSwitcher, OutputTypeThatDiffersReconnectsTheActiveUpstream) {
    TestSinkOptions only16k;
    only16k.sampleRate = 16000;
    SwitcherGraph g(only16k);
    TestSourceOptions twoRates = Manual();
    // The 8000 Hz type is offered first and is what the input connects with. The sink wants 16000
    // Hz, so connecting the output has to move the upstream link to the second type.
    twoRates.types = {MakePcmType(8000), MakePcmType(16000)};
    TestPushSource* source = g.AddSource(twoRates);
    ASSERT_EQ(g.Input(1)->CurrentMediaType(), MakePcmType(8000));

    ASSERT_EQ(g.ConnectOutput(), S_OK);
    EXPECT_EQ(g.switcher->OutputPin()->CurrentMediaType(), MakePcmType(16000));
    EXPECT_EQ(g.Input(1)->CurrentMediaType(), MakePcmType(16000))
        << "the upstream side follows the output";
    ComPtr<IPin> upstream;
    ASSERT_EQ(g.Input(1)->ConnectedTo(upstream.Out()), S_OK);
    // The link is renegotiated with the same source pin, not moved to another one.
    EXPECT_EQ(upstream.Get(), static_cast<IPin*>(source->Output()));
    // The output, the connected input and one free input. Breaking and remaking the link must not
    // count as a new connection, which would add a pin.
    EXPECT_EQ(g.switcher->GetPinCount(), 3) << "a reconnection adds no input";
}

}  // namespace
