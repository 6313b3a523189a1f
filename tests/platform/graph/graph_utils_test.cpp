/*
 * Tests the helper functions that walk, search, register and save a filter graph. Most tests build
 * on SwitcherGraph, which supplies a graph with an audio switcher and a sink, and add push sources
 * that act as splitters or decoders when given an input pin. The checks put the null, unconnected
 * and missing cases next to the working ones, since the helpers answer these with empty pointers,
 * zero counts or particular error codes. FrameSeeking is a small fake that makes the time format
 * switching of GetSeekingTime visible.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graph_runtime/graph_runtime_utils.h"
#include "platform/graph_runtime/running_object_table.h"
#include "platform/wide_path.h"
#include "platform/win_sync.h"
#include "tests/player/switcher_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(GraphUtils, CountsAndWalksPins) {
    SwitcherGraph g;
    TestSourceOptions source = Manual();
    auto* upstream = new TestPushSource(source);
    // The fixture's list keeps a reference to the added source, so the raw pointer stays usable
    // for the whole test.
    g.sources.emplace_back(upstream);
    TestSourceOptions splitterOptions = Manual();
    // One input and three named outputs turn the push source into a splitter.
    splitterOptions.inputs = 1;
    splitterOptions.outputNames = {L"One", L"Two", L"Three"};
    auto* splitter = new TestPushSource(splitterOptions);
    g.sources.emplace_back(splitter);
    auto* second = new TestSink;
    ComPtr<IBaseFilter> secondRef(second);
    g.graph->AddFilter(upstream, L"upstream");
    g.graph->AddFilter(splitter, L"splitter");
    g.graph->AddFilter(second, L"second sink");
    ASSERT_EQ(g.graph->ConnectDirect(upstream->Output(), splitter->Input(), nullptr), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(splitter->Output(0), g.sink->Pin(), nullptr), S_OK);
    // Output 1 is skipped on purpose, so the number of outputs and the number of connected outputs
    // differ.
    ASSERT_EQ(g.graph->ConnectDirect(splitter->Output(2), second->Pin(), nullptr), S_OK);

    int inputs = -1;
    int outputs = -1;
    int connectedInputs = -1;
    int connectedOutputs = -1;
    // The return value is the total, here 1 input plus 3 outputs, whether connected or not.
    EXPECT_EQ(CountFilterPins(splitter, &inputs, &outputs, &connectedInputs, &connectedOutputs), 4);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(outputs, 3);
    EXPECT_EQ(connectedInputs, 1);
    EXPECT_EQ(connectedOutputs, 2);
    // A null filter does not leave the counters alone: the values from the call above have to be
    // reset to zero.
    EXPECT_EQ(CountFilterPins(nullptr, &inputs, &outputs, &connectedInputs, &connectedOutputs), 0);
    EXPECT_EQ(inputs + outputs + connectedInputs + connectedOutputs, 0);

    // Without a given pin the helper starts from the filter's own input and crosses to the pin
    // connected there.
    EXPECT_EQ(UpstreamPinOf(splitter, nullptr).Get(), static_cast<IPin*>(upstream->Output()));
    EXPECT_EQ(UpstreamFilterOf(splitter, nullptr).Get(), static_cast<IBaseFilter*>(upstream));
    // An output pin has nothing upstream of it, even though this one is connected.
    EXPECT_FALSE(UpstreamPinOf(splitter, splitter->Output(0)));
    EXPECT_FALSE(UpstreamPinOf(upstream, nullptr));
    EXPECT_EQ(FilterOfPin(splitter->Output(1)).Get(), static_cast<IBaseFilter*>(splitter));
    EXPECT_FALSE(FilterOfPin(nullptr));
    EXPECT_EQ(PinName(splitter->Output(2)), L"Three");
    EXPECT_EQ(PinName(nullptr), L"");
    EXPECT_EQ(GetInputPin(splitter).Get(), static_cast<IPin*>(splitter->Input()));
    EXPECT_EQ(GetOutputPin(splitter).Get(), static_cast<IPin*>(splitter->Output(0)));
    EXPECT_FALSE(GetInputPin(upstream));
    // A bogus non-null start value shows that a failed search really clears the result. It is
    // never dereferenced.
    IPin* pin = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(GetPin(upstream, PINDIR_INPUT, &pin), E_FAIL);
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(GetPin(nullptr, PINDIR_INPUT, &pin), E_POINTER);
    EXPECT_EQ(FirstFreeInputPin(g.switcher).Get(), static_cast<IPin*>(g.Input(1)));
    // The splitter's only input is connected, so no free one is left.
    EXPECT_FALSE(FirstFreeInputPin(splitter));
}

TEST(GraphUtils, PinsHandedOutOutliveTheGraph) {
    ComPtr<IPin> kept;
    {
        // The inner scope destroys the whole fixture, leaving kept as the only reference.
        SwitcherGraph g;
        g.AddSource(Manual());
        kept = UpstreamPinOf(g.switcher, g.Input(1));
        ASSERT_TRUE(kept);
    }
    // The graph and every other reference are gone; ours still names a live pin.
    EXPECT_EQ(PinName(kept.Get()), L"Out");
}

TEST(GraphUtils, FindsTheVideoRendererAndTheAudioSwitcher) {
    SwitcherGraph g;
    IBaseFilter* found = nullptr;
    // The fixture contains just the audio path at this point, so no video renderer can be found.
    EXPECT_EQ(FindVideoRenderer(g.graph.Get(), &found), E_FAIL);
    EXPECT_EQ(FindVideoRenderer(nullptr, &found), E_POINTER);
    EXPECT_EQ(FindAudioSwitcher(g.graph.Get()).Get(), static_cast<IBaseFilter*>(g.switcher));
    EXPECT_FALSE(FindAudioSwitcher(nullptr));

    TestSourceOptions video = Manual();
    video.types = {MakeBareType(MEDIATYPE_Video, GUID_NULL)};
    auto* source = new TestPushSource(video);
    g.sources.emplace_back(source);
    TestSourceOptions decoderOptions = video;
    // With an input pin the source acts as a decoder, so the renderer is fed by a filter that has
    // an upstream of its own.
    decoderOptions.inputs = 1;
    auto* decoder = new TestPushSource(decoderOptions);
    g.sources.emplace_back(decoder);
    TestSinkOptions videoOnly;
    videoOnly.majors = {MEDIATYPE_Video};
    auto* renderer = new TestSink(videoOnly);
    ComPtr<IBaseFilter> rendererRef(renderer);
    g.graph->AddFilter(source, L"video source");
    g.graph->AddFilter(decoder, L"decoder");
    g.graph->AddFilter(renderer, L"renderer");
    ASSERT_EQ(g.graph->ConnectDirect(source->Output(), decoder->Input(), nullptr), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(decoder->Output(), renderer->Pin(), nullptr), S_OK);
    ASSERT_EQ(FindVideoRenderer(g.graph.Get(), &found), S_OK);
    EXPECT_EQ(found, static_cast<IBaseFilter*>(renderer));
    // The filter came back through a raw pointer with a reference that belongs to the caller.
    found->Release();
}

// Seeking that starts in frame time and can switch to media time.
class FrameSeeking final : public CUnknown, public IMediaSeeking {
public:
    FrameSeeking() : CUnknown(L"frame seeking", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
    HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
    // Media time is supported only while the flag is set. Any other format, even the current frame
    // format, gets S_FALSE, which is a success code, so a caller has to compare with S_OK.
    HRESULT IsFormatSupported(const GUID* f) override {
        return mediaTime && *f == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
    }
    HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
    HRESULT GetTimeFormat(GUID* f) override {
        *f = format;
        return S_OK;
    }
    HRESULT IsUsingTimeFormat(const GUID* f) override { return *f == format ? S_OK : S_FALSE; }
    // Accepts any format without asking IsFormatSupported, so the helper has to check first.
    HRESULT SetTimeFormat(const GUID* f) override {
        format = *f;
        ++switches;
        return S_OK;
    }
    HRESULT GetDuration(LONGLONG* d) override {
        *d = format == TIME_FORMAT_MEDIA_TIME ? 5 * UNITS : 125;
        return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG*) override { return E_NOTIMPL; }
    // Fails in every format, which gives the test its failing read after a successful switch.
    HRESULT GetCurrentPosition(LONGLONG*) override { return E_FAIL; }
    HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override {
        return E_NOTIMPL;
    }
    HRESULT SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetRate(double) override { return E_NOTIMPL; }
    HRESULT GetRate(double*) override { return E_NOTIMPL; }
    HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }
    GUID format = TIME_FORMAT_FRAME;
    bool mediaTime = true;
    int switches = 0;
};

TEST(GraphUtils, GetSeekingTimeReadsInMediaTimeAndRestoresTheFormat) {
    ComPtr<IMediaSeeking> ref(new FrameSeeking);
    // The ComPtr owns the object; the downcast only opens the way to its public fields.
    auto* seeking = static_cast<FrameSeeking*>(ref.Get());
    REFERENCE_TIME t = -1;
    ASSERT_EQ(GetSeekingTime(seeking, &t, true), S_OK);
    EXPECT_EQ(t, 5 * UNITS);
    EXPECT_EQ(seeking->format, TIME_FORMAT_FRAME);
    // Two switches: one to media time and one back to frames.
    EXPECT_EQ(seeking->switches, 2);

    // A failed read still switches back, and its failure is returned.
    EXPECT_EQ(GetSeekingTime(seeking, &t, false), E_FAIL);
    // The previous 5 seconds must not survive a failed read, so the output is set to 0.
    EXPECT_EQ(t, 0);
    EXPECT_EQ(seeking->format, TIME_FORMAT_FRAME);

    seeking->mediaTime = false;
    // A source without media time is treated like a null one, while a null output pointer gets its
    // own code.
    EXPECT_EQ(GetSeekingTime(seeking, &t, true), E_NOINTERFACE);
    EXPECT_EQ(GetSeekingTime(nullptr, &t, true), E_NOINTERFACE);
    EXPECT_EQ(GetSeekingTime(seeking, nullptr, true), E_POINTER);
}

TEST(GraphUtils, MediaTypesOfAPin) {
    TestSourceOptions options = Manual();
    options.types = {MakeBareType(GUID_NULL, GUID_NULL), MakePcmType(8000), MakePcmType(44100),
                     MakeBareType(MEDIATYPE_Video, GUID_NULL)};
    ComPtr<IBaseFilter> ref(new TestPushSource(options));
    auto* source = static_cast<TestPushSource*>(ref.Get());
    std::vector<CMediaType> types;
    DistinctMediaTypes(source->Output(), &types);
    // Four types are offered and three remain: the empty one, PCM and video.
    ASSERT_EQ(types.size(), 3u) << "the two PCM types share major type and subtype";
    // The first of two equal kinds is kept, here the one with 8000 samples per second.
    EXPECT_EQ(types[1], MakePcmType(8000));
    CMediaType first;
    ASSERT_EQ(FirstMediaType(source->Output(), &first), S_OK);
    // The type with an empty major type comes first in the list but is passed over.
    EXPECT_EQ(first, MakePcmType(8000));
    DistinctMediaTypes(nullptr, &types);
    // The vector still held three entries, so a null pin must clear it.
    EXPECT_TRUE(types.empty());
    EXPECT_EQ(FirstMediaType(nullptr, &first), E_FAIL);
}

TEST(GraphUtils, RunningObjectTableRegistration) {
    SwitcherGraph g;
    DWORD cookie = 0;
    ASSERT_EQ(AddGraphToRot(g.graph.Get(), &cookie, nullptr), S_OK);
    EXPECT_NE(cookie, 0u);
    wchar_t name[128];
    // Rebuilds the name that AddGraphToRot registers, from the graph's address and the process id
    // in hexadecimal. Padding and case have to agree exactly for the lookup to succeed.
    std::swprintf(name, 128, L"FilterGraph %08llX pid %08x",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(g.graph.Get())),
                  static_cast<unsigned>(GetCurrentProcessId()));
    ComPtr<IUnknown> found;
    ASSERT_EQ(RotGetObject(name, found.Out()), S_OK);
    EXPECT_EQ(found.Get(), static_cast<IUnknown*>(g.graph.Get()));
    EXPECT_EQ(RemoveGraphFromRot(&cookie), S_OK);
    // The cookie is zeroed on removal, which makes a second call a harmless S_FALSE and not an
    // attempt on a stale entry.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(RemoveGraphFromRot(&cookie), S_FALSE);
    EXPECT_EQ(RotGetObject(name, found.Out()), E_FAIL);
}

TEST(GraphUtils, SaveGraphFileReplacesTheFile) {
    test::TempDir dir;
    std::filesystem::path path = dir.path() / "video.grf";
    { std::ofstream(path) << "old"; }
    SwitcherGraph g;
    g.AddSource(Manual());
    ASSERT_EQ(SaveGraphFile(g.graph.Get(), WideFromPath(path).c_str()), S_OK);
    const std::string text = test::ReadFileBytes(path);
    EXPECT_NE(text.find("\"Audio Switcher\""), std::string::npos);
    // The connection line names the receiving filter and its pin, so this checks that connections
    // are saved as well as filters.
    EXPECT_NE(text.find("-> \"Audio Switcher\" \"Channel 1\""), std::string::npos);
    // The earlier content must be gone entirely, so the file is replaced and not appended to.
    EXPECT_EQ(text.find("old"), std::string::npos);
    EXPECT_EQ(SaveGraphFile(nullptr, WideFromPath(path).c_str()), E_POINTER);
    // No temporary file stays behind.
    std::filesystem::directory_iterator entries(dir.path());
    // The directory was empty at the start, so exactly one entry may remain: the saved graph.
    EXPECT_EQ(std::distance(entries, std::filesystem::directory_iterator()), 1);
}

TEST(GraphUtils, GuidTextAndRegisteredFilters) {
    EXPECT_EQ(GuidToString(CLSID_DsAudioSwitcherFilter), L"{02DB0DB6-7256-4572-8953-17D9DF1875B1}");
    CoInitialize(nullptr);
    ComPtr<IBaseFilter> filter;
    // Knowing the class id is not enough: nothing registers the switcher class in this test, so
    // creation has to fail.
    EXPECT_EQ(CreateRegisteredFilter(CLSID_DsAudioSwitcherFilter, filter.Out()),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
