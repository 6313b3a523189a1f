/*
 * Exercises how a filter graph is put together: adding, naming, finding and removing filters,
 * connecting pins directly or through decoders, choosing a source for a file, and passing audio
 * and video calls on to a filter. Test sources and sinks stand at the ends, and TestDecoder
 * bridges a made-up compressed type to PCM. For automatic connection a decoder has to be known
 * twice, in the class table that creates it and in the FilterRegistry that proposes it by input
 * type and merit. Both outlive a single test, so entries are taken out again at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph/c_transform_filter.h"
#include "platform/graph/c_transform_input_pin.h"
#include "platform/graph_runtime/filter_registry.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/graph_support/test_sink.h"
#include "tests/platform/graph/graph_fixture.h"

namespace {

REELSMITH_GUID(CLSID_TestDecoder, 0x5A1E0020, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55,
               0x66, 0x80);
REELSMITH_GUID(CLSID_TestBadDecoder, 0x5A1E0021, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55,
               0x66, 0x81);

// Turns the made-up compressed type into PCM (or, when `video`, into video nobody takes).
class TestDecoder final : public CTransformFilter {
public:
    // The flag picks both the class id and the output type, so one class serves as the working
    // decoder and as the one that leads nowhere.
    explicit TestDecoder(bool video)
        : CTransformFilter(L"test decoder", nullptr,
                           video ? CLSID_TestBadDecoder : CLSID_TestDecoder),
          video_(video) {}
    // Looks at the subtype alone; the input's major type is not checked.
    HRESULT CheckInputType(const CMediaType* mt) override {
        return mt->subtype == MEDIASUBTYPE_TestCompressed ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Ignores the input type, which CheckInputType judges, and compares just the output's major
    // type with the one this instance makes.
    HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override {
        return out->majortype == (video_ ? MEDIATYPE_Video : MEDIATYPE_Audio)
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Overwrites whatever the downstream pin asked for with two buffers of 1024 bytes. What the
    // allocator really granted lands in actual and is not examined; only the result code is passed
    // on.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override {
        props->cBuffers = 2;
        props->cbBuffer = 1024;
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(props, &actual);
    }
    HRESULT GetMediaType(int position, CMediaType* mt) override {
        // A single output type is offered, at position 0, so the enumeration ends at position 1.
        if (position != 0) {
            return VFW_S_NO_MORE_ITEMS;
        }
        *mt = video_ ? MakeBareType(MEDIATYPE_Video, GUID_NULL) : MakePcmType();
        return S_OK;
    }
    static HRESULT Create(bool video, REFIID iid, void** out) {
        // The ComPtr holds a reference during the query, so a refused iid destroys the new filter
        // on return and a granted one leaves the caller's reference as the last.
        ComPtr<IBaseFilter> filter(new TestDecoder(video));
        return filter->QueryInterface(iid, out);
    }

private:
    bool video_;
};

// Returns the filter names in the graph's enumeration order, which the tests compare with the
// order of adding. An empty graph gives an empty vector.
std::vector<std::wstring> FilterNames(IFilterGraph2* graph) {
    std::vector<std::wstring> names;
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.Out());
    ComPtr<IBaseFilter> f;
    while (e->Next(1, f.Out(), nullptr) == S_OK) {
        FILTER_INFO info{};
        f->QueryFilterInfo(&info);
        // QueryFilterInfo hands out the graph pointer with a reference added. Without this release
        // the graph would never be freed.
        if (info.pGraph) {
            info.pGraph->Release();
        }
        names.emplace_back(info.achName);
    }
    return names;
}

// Relies on ConnectedTo failing for a pin without a peer. The ComPtr is there to release the peer
// reference that a successful call returns.
bool Connected(IPin* pin) {
    ComPtr<IPin> peer;
    return SUCCEEDED(pin->ConnectedTo(peer.Out()));
}

TEST(FilterGraphBuilding, AddFilterNamesAndEnumeratesInOrder) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    ComPtr<IBaseFilter> a(new TestPushSource);
    ComPtr<IBaseFilter> b(new TestSink);
    ComPtr<IBaseFilter> c(new TestSink);
    ComPtr<IBaseFilter> d(new TestSink);
    EXPECT_EQ(graph->AddFilter(a.Get(), L"Dummy"), S_OK);
    // A duplicate name is reported with a success code: the filter is still added, but under a
    // changed name. That is why four names are expected below.
    EXPECT_EQ(graph->AddFilter(b.Get(), L"Dummy"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(graph->AddFilter(c.Get(), nullptr), S_OK);
    // With no name given the graph has to settle on one itself, and the second unnamed sink
    // collides with the first.
    EXPECT_EQ(graph->AddFilter(d.Get(), nullptr), VFW_S_DUPLICATE_NAME);
    // The same filter object may not be in the graph twice, even under a new name.
    EXPECT_TRUE(FAILED(graph->AddFilter(a.Get(), L"again")));
    std::vector<std::wstring> names = FilterNames(graph.Get());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], L"Dummy");
    EXPECT_NE(names[1], L"Dummy");
    EXPECT_NE(names[3], names[2]);

    ComPtr<IBaseFilter> found;
    EXPECT_EQ(graph->FindFilterByName(L"Dummy", found.Out()), S_OK);
    // The first filter kept the exact name, so the lookup must return it and not the renamed
    // second one.
    EXPECT_EQ(found.Get(), a.Get());
}

TEST(FilterGraphBuilding, ConnectDirectNegotiatesATypeBothSidesTake) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    TestSourceOptions options;
    // The bare video type comes first and is not one the sink takes, so the negotiation has to
    // move on to the second type to succeed.
    options.types = {MakeBareType(MEDIATYPE_Video, GUID_NULL), MakePcmType(44100, 2)};
    options.stream = false;
    // The raw pointer gives access to the test class's own methods, while the ComPtr keeps the
    // object alive independently of the graph.
    auto* source = new TestPushSource(options);
    ComPtr<IBaseFilter> sourceRef(source);
    auto* sink = new TestSink;
    ComPtr<IBaseFilter> sinkRef(sink);
    graph->AddFilter(source, L"source");
    graph->AddFilter(sink, L"sink");

    ASSERT_EQ(graph->ConnectDirect(source->Output(), sink->Pin(), nullptr), S_OK);
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(sink->Pin()->ConnectionMediaType(&mt), S_OK);
    EXPECT_EQ(CMediaType(mt), MakePcmType(44100, 2));
    // ConnectionMediaType fills mt with a format block that the caller owns. The CMediaType in the
    // comparison above was a temporary copy, so the original still has to be freed.
    FreeMediaType(mt);
    EXPECT_EQ(graph->ConnectDirect(source->Output(), sink->Pin(), nullptr),
              VFW_E_ALREADY_CONNECTED);
    // An allocator was decided and sized by the output.
    ALLOCATOR_PROPERTIES props{};
    ASSERT_TRUE(source->Output()->Allocator());
    source->Output()->Allocator()->GetProperties(&props);
    EXPECT_EQ(props.cbBuffer, 160);

    // No common type, a wrong direction and a filter outside the graph all fail.
    TestSinkOptions videoOnly;
    videoOnly.majors = {MEDIATYPE_Video};
    ComPtr<IBaseFilter> videoSink(new TestSink(videoOnly));
    auto* onlyAudio = new TestPushSource([] {
        TestSourceOptions o;
        o.stream = false;
        return o;
    }());
    ComPtr<IBaseFilter> onlyAudioRef(onlyAudio);
    graph->AddFilter(videoSink.Get(), L"video sink");
    graph->AddFilter(onlyAudio, L"audio only");
    ComPtr<IPin> videoIn;
    videoSink->FindPin(L"In", videoIn.Out());
    EXPECT_EQ(graph->ConnectDirect(onlyAudio->Output(), videoIn.Get(), nullptr),
              VFW_E_NO_ACCEPTABLE_TYPES);
    // The same two pins in swapped order: the first argument has to be the output pin.
    EXPECT_EQ(graph->ConnectDirect(videoIn.Get(), onlyAudio->Output(), nullptr),
              VFW_E_INVALID_DIRECTION);
    // This sink is never added to the graph. Its pin is otherwise usable, so membership is the
    // reason for the failure.
    ComPtr<IBaseFilter> outsider(new TestSink);
    ComPtr<IPin> outsiderIn;
    outsider->FindPin(L"In", outsiderIn.Out());
    EXPECT_EQ(graph->ConnectDirect(onlyAudio->Output(), outsiderIn.Get(), nullptr),
              VFW_E_NOT_IN_GRAPH);
}

TEST(FilterGraphBuilding, RemoveFilterDisconnectsBothEnds) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    TestSourceOptions options;
    options.stream = false;
    auto* source = new TestPushSource(options);
    ComPtr<IBaseFilter> sourceRef(source);
    auto* sink = new TestSink;
    ComPtr<IBaseFilter> sinkRef(sink);
    graph->AddFilter(source, L"source");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), sink->Pin(), nullptr), S_OK);

    EXPECT_EQ(graph->RemoveFilter(sink), S_OK);
    EXPECT_FALSE(Connected(source->Output()));
    EXPECT_FALSE(Connected(sink->Pin()));
    // The sink is still alive through sinkRef, so it can be asked whether it has let go of the
    // graph.
    EXPECT_EQ(sink->GetFilterGraph(), nullptr);
    EXPECT_EQ(FilterNames(graph.Get()), std::vector<std::wstring>{L"source"});
    // A second removal finds nothing, which shows that the first one took the filter off the list.
    EXPECT_EQ(graph->RemoveFilter(sink), VFW_E_NOT_FOUND);
}

TEST(FilterGraphBuilding, ReleasingAConnectedGraphFreesEveryFilter) {
    // The sanitizer's leak check fails this test when a connection keeps a filter alive.
    ComPtr<IFilterGraph2> graph = MakeGraph();
    // No ComPtr is kept for the two filters, so the graph owns them and its release has to bring
    // both down.
    auto* source = new TestPushSource;
    auto* sink = new TestSink;
    graph->AddFilter(source, L"source");
    graph->AddFilter(sink, L"sink");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), sink->Pin(), nullptr), S_OK);
    ASSERT_EQ(Query<IMediaControl>(graph.Get())->Run(), S_OK);
    // The graph is released while it is running, without a Stop or a disconnect first, so its
    // teardown has to do both.
    graph.Reset();
}

// Sets up two ends that cannot be connected directly: the source offers only the compressed type
// and the sink takes only PCM. Each test then decides which decoders are present in the graph or
// registered.
class IntelligentConnect : public ::testing::Test {
protected:
    void SetUp() override {
        graph = MakeGraph();
        TestSourceOptions options;
        options.types = {MakeBareType(MEDIATYPE_Audio, MEDIASUBTYPE_TestCompressed)};
        options.stream = false;
        source = new TestPushSource(options);
        sourceRef = ComPtr<IBaseFilter>(source);
        TestSinkOptions sinkOptions;
        sinkOptions.subtypes = {MEDIASUBTYPE_PCM};
        sink = new TestSink(sinkOptions);
        sinkRef = ComPtr<IBaseFilter>(sink);
        graph->AddFilter(source, L"source");
        graph->AddFilter(sink, L"sink");
        // These entries only make the two classes creatable. Connect does not consider them until
        // a test also calls Register.
        CoRegisterClass(CLSID_TestDecoder, [](IUnknown*, REFIID iid, void** out) {
            return TestDecoder::Create(false, iid, out);
        });
        CoRegisterClass(CLSID_TestBadDecoder, [](IUnknown*, REFIID iid, void** out) {
            return TestDecoder::Create(true, iid, out);
        });
    }
    void TearDown() override {
        // The registry is a shared instance and the class table is global too, so an entry left
        // behind could be picked up by a later test. Unregistering an id that a test did not
        // register has to be harmless here, as the first test uses just one.
        FilterRegistry::Instance().Unregister(CLSID_TestDecoder);
        FilterRegistry::Instance().Unregister(CLSID_TestBadDecoder);
        CoRevokeClass(CLSID_TestDecoder);
        CoRevokeClass(CLSID_TestBadDecoder);
    }
    // Every entry claims the same compressed audio input and no file extensions, so merit alone
    // decides which candidate is tried first.
    static void Register(REFCLSID clsid, const wchar_t* name, DWORD merit) {
        FilterRegistry::Instance().Register(
            {clsid, name, merit, {{MEDIATYPE_Audio, MEDIASUBTYPE_TestCompressed}}, {}});
    }

    ComPtr<IFilterGraph2> graph;
    TestPushSource* source = nullptr;
    ComPtr<IBaseFilter> sourceRef;
    TestSink* sink = nullptr;
    ComPtr<IBaseFilter> sinkRef;
};

TEST_F(IntelligentConnect, UsesAFilterAlreadyInTheGraphFirst) {
    // The registered decoder would do the job as well. Its absence from the names below proves
    // that the one already in the graph was preferred.
    Register(CLSID_TestDecoder, L"registered decoder", 0x800000);
    ComPtr<IBaseFilter> decoder(new TestDecoder(false));
    graph->AddFilter(decoder.Get(), L"present decoder");
    ASSERT_EQ(graph->Connect(source->Output(), sink->Pin()), S_OK);
    EXPECT_EQ(FilterNames(graph.Get()),
              (std::vector<std::wstring>{L"source", L"sink", L"present decoder"}));
    ComPtr<IPin> upstream;
    ASSERT_EQ(sink->Pin()->ConnectedTo(upstream.Out()), S_OK);
    PIN_INFO info{};
    upstream->QueryPinInfo(&info);
    EXPECT_EQ(info.pFilter, decoder.Get());
    // QueryPinInfo returns the owning filter with a reference added, which has to be given back.
    info.pFilter->Release();
}

TEST_F(IntelligentConnect, CreatesRegisteredFiltersByMeritAndRemovesFailures) {
    // The higher merit candidate outputs video the sink refuses: it is tried and taken out again.
    Register(CLSID_TestBadDecoder, L"bad decoder", 0x900000);
    // With 0x600000 against 0x900000 this decoder comes second, so it is reached only if the
    // failure of the first does not end the search.
    Register(CLSID_TestDecoder, L"good decoder", 0x600000);
    ASSERT_EQ(graph->Connect(source->Output(), sink->Pin()), S_OK);
    EXPECT_EQ(FilterNames(graph.Get()),
              (std::vector<std::wstring>{L"source", L"sink", L"good decoder"}));
    EXPECT_TRUE(Connected(sink->Pin()));
}

TEST_F(IntelligentConnect, FailsWhenNothingBridgesTheTypes) {
    Register(CLSID_TestBadDecoder, L"bad decoder", 0x900000);
    EXPECT_EQ(graph->Connect(source->Output(), sink->Pin()), VFW_E_CANNOT_CONNECT);
    // The failed attempt must leave no trace: the rejected decoder is out of the graph, and the
    // source's pin is free again.
    EXPECT_EQ(FilterNames(graph.Get()), (std::vector<std::wstring>{L"source", L"sink"}));
    EXPECT_FALSE(Connected(source->Output()));
}

TEST(FilterGraphBuilding, AddSourceFilterPicksTheSourceByExtension) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    CoRegisterClass(CLSID_TestSource, &TestPushSource::CreateInstance);
    // The extension is registered in lower case and the path below uses upper case, so the match
    // has to ignore case. The empty type list keeps this entry from being proposed as a decoder.
    FilterRegistry::Instance().Register({CLSID_TestSource, L"tone source", 0, {}, {L"tone"}});
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(graph->AddSourceFilter(L"/media/a.TONE", nullptr, filter.Out()), S_OK);
    LPWSTR file = nullptr;
    ASSERT_EQ(Query<IFileSourceFilter>(filter.Get())->GetCurFile(&file, nullptr), S_OK);
    EXPECT_EQ(std::wstring(file), L"/media/a.TONE");
    // GetCurFile returns a string from the COM task allocator, and the caller has to free it.
    CoTaskMemFree(file);
    // Any other file goes to the async reader, which finds none there.
    EXPECT_EQ(graph->AddSourceFilter(L"/media/a.unknown", nullptr, filter.Out()),
              HRESULT_FROM_WIN32(2));
    FilterRegistry::Instance().Unregister(CLSID_TestSource);
    CoRevokeClass(CLSID_TestSource);
}

}  // namespace

namespace {

// A pinless stand-in for an audio renderer's volume control.
class VolumeFilter final : public CBaseFilter, public IBasicAudio {
public:
    VolumeFilter() : CBaseFilter(L"volume", nullptr, &lock_, GUID_NULL) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        // Only IBasicAudio is added here; the other interfaces are left to CBaseFilter. The cast
        // selects the right base part of the object, because the two bases lie at different
        // addresses.
        if (iid == IID_IBasicAudio) {
            return GetInterface(static_cast<IBasicAudio*>(this), out);
        }
        return CBaseFilter::NonDelegatingQueryInterface(iid, out);
    }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
    HRESULT put_Volume(long v) override {
        volume = v;
        return S_OK;
    }
    HRESULT get_Volume(long* v) override {
        *v = volume;
        return S_OK;
    }
    HRESULT put_Balance(long) override { return E_NOTIMPL; }
    HRESULT get_Balance(long*) override { return E_NOTIMPL; }
    long volume = 0;

private:
    CCritSec lock_;
};

TEST(FilterGraphBuilding, BasicAudioAndVideoGoToTheFilterThatHasThem) {
    ComPtr<IFilterGraph2> graph = MakeGraph();
    ComPtr<IBasicAudio> audio = Query<IBasicAudio>(graph.Get());
    ComPtr<IBasicVideo> video = Query<IBasicVideo>(graph.Get());
    ASSERT_TRUE(audio);
    ASSERT_TRUE(video);
    // The graph offers IBasicAudio even when no filter has it, so the query succeeds and the call
    // itself reports E_NOTIMPL.
    EXPECT_EQ(audio->put_Volume(-602), E_NOTIMPL);

    ComPtr<IBaseFilter> sink(new TestSink);
    auto* volume = new VolumeFilter;
    ComPtr<IBaseFilter> volumeRef(volume);
    graph->AddFilter(sink.Get(), L"sink");
    graph->AddFilter(volume, L"renderer");
    // The plain sink was added first, so the graph has to look past it to reach the volume filter.
    // It does so at call time, since audio was obtained before either filter was added.
    EXPECT_EQ(audio->put_Volume(-602), S_OK);
    EXPECT_EQ(volume->volume, -602);
    long read = 0;
    EXPECT_EQ(audio->get_Volume(&read), S_OK);
    EXPECT_EQ(read, -602);
    long width = 0;
    // Neither filter provides IBasicVideo, so this call still has no target.
    EXPECT_EQ(video->get_VideoWidth(&width), E_NOTIMPL);
}

// The graph hands some interfaces out from parts of its own; each must still be the graph to its
// caller: the same identity, every graph interface within reach, one reference count.
TEST(FilterGraphBuilding, PartsAnswerAsTheGraph) {
    const struct {
        const char* name;
        const IID* iid;
    } parts[] = {
        {"IBasicAudio", &IID_IBasicAudio},
        {"IBasicVideo", &IID_IBasicVideo},
        {"IPersistStream", &IID_IPersistStream},
    };
    for (const auto& c : parts) {
        SCOPED_TRACE(c.name);
        ComPtr<IFilterGraph2> graph = MakeGraph();
        ComPtr<IUnknown> identity = Query<IUnknown>(graph.Get());
        ComPtr<IUnknown> part;
        ASSERT_EQ(graph->QueryInterface(*c.iid, part.OutVoid()), S_OK);
        // Asking the part for IUnknown must yield the graph's own identity, not the part's
        // address.
        EXPECT_EQ(Query<IUnknown>(part.Get()).Get(), identity.Get());
        ComPtr<IUnknown> again;
        EXPECT_EQ(part->QueryInterface(*c.iid, again.OutVoid()), S_OK);
        EXPECT_EQ(again.Get(), part.Get());
        EXPECT_TRUE(Query<IFilterGraph2>(part.Get()));

        const ULONG throughPart = part->AddRef();
        // Both calls must move one shared counter: if the part reports n, the graph reports n + 1.
        // The two releases below undo exactly these references.
        EXPECT_EQ(graph->AddRef(), throughPart + 1);
        graph->Release();
        part->Release();

        // Held through the part alone, the graph stays and is reachable again.
        graph.Reset();
        identity.Reset();
        again.Reset();
        ComPtr<IMediaControl> control = Query<IMediaControl>(part.Get());
        ASSERT_TRUE(control);
        // The start value is no valid state, so the check below also proves that GetState wrote
        // one.
        OAFilterState state = -1;
        EXPECT_EQ(control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
    }
}

}  // namespace
