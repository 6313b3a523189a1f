// The table of timing faults through the preview: each case's source (tests/support/
// timing_faults.h) played without a clock through the splitter and the decoders into sinks that
// keep every picture and every piece of sound with its time. The audio renderer's rule for time
// without sound is applied to the sound as it came, and the whole is held against the source's
// true timeline, with the ffmpeg program's conversion of the case as the floor (tests/support/
// timing_verdict.h). REELSMITH_TIMING_CASES=N adds N drawn cases to the fixed ones.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "app/text_convert.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph/video_picture.h"
#include "tests/engine/timing_floor_output.h"
#include "tests/externals/playback_graph.h"
#include "tests/graph_support/test_sink.h"
#include "tests/support/graph_run.h"
#include "tests/support/timing_case_test.h"
#include "tests/support/timing_checks.h"
#include "tests/support/timing_floor.h"
#include "tests/support/timing_verdict.h"

namespace {

using namespace test;

// How far from its place the preview may play anything.
constexpr double kTolerance = 0.1;
// Sound kept for measuring past the source's content: sound that plays on further only needs
// its end.
constexpr double kKeptPastContent = 20;
// The audio renderer closes up gaps in the sound's times this short and writes longer ones as
// silence (platform/graph_runtime/c_audio_renderer.cpp).
constexpr REFERENCE_TIME kClosedGap = 40 * MILLISECONDS;
// Guards against a graph that never ends.
constexpr auto kLongestPlay = std::chrono::minutes(2);

ComPtr<IBaseFilter> Create(REFCLSID clsid) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, filter.OutVoid()),
              S_OK);
    return filter;
}

// Connects the splitter's pin through a decoder of the class (none: directly, for PCM) to a
// sink that takes the kind.
ComPtr<TestSink> Sink(IFilterGraph2* graph, IPin* pin, REFCLSID decoderClass, const GUID& major,
                      const GUID& subtype, bool decode) {
    TestSinkOptions options;
    options.majors = {major};
    options.subtypes = {subtype};
    ComPtr<TestSink> sink(new TestSink(options));
    EXPECT_EQ(graph->AddFilter(sink.Get(), major == MEDIATYPE_Video ? L"Pictures" : L"Sound"),
              S_OK);
    ComPtr<IPin> out(pin);
    if (decode) {
        ComPtr<IBaseFilter> decoder = Create(decoderClass);
        EXPECT_EQ(graph->AddFilter(decoder.Get(),
                                   major == MEDIATYPE_Video ? L"Video Decoder" : L"Audio Decoder"),
                  S_OK);
        EXPECT_EQ(graph->ConnectDirect(pin, GetInputPin(decoder.Get()).Get(), nullptr), S_OK);
        out = GetOutputPin(decoder.Get());
    }
    EXPECT_EQ(graph->ConnectDirect(out.Get(), sink->Pin(), nullptr), S_OK);
    return sink;
}

bool OffersPcm(IPin* pin) {
    std::vector<CMediaType> types;
    DistinctMediaTypes(pin, &types);
    for (const CMediaType& t : types) {
        if (t.subtype == MEDIASUBTYPE_PCM) return true;
    }
    return false;
}

// The event that ended the play (EC_COMPLETE, or an abort); 0 when none came in time.
long WaitForTheEnd(IFilterGraph2* graph) {
    ComPtr<IMediaEvent> events = QueryAs<IMediaEvent>(graph);
    const auto deadline = std::chrono::steady_clock::now() + kLongestPlay;
    while (std::chrono::steady_clock::now() < deadline) {
        long code = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        if (events->GetEvent(&code, &p1, &p2, 100) != S_OK) continue;
        events->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) return code;
    }
    return 0;
}

void MeasurePictures(TestSink* sink, TimingMeasure* measure) {
    const BITMAPINFOHEADER* header = PictureHeaderOf(sink->Pin()->CurrentMediaType());
    ASSERT_NE(header, nullptr);
    const int width = header->biWidth;
    const int height = std::abs(header->biHeight);
    for (const PlayedSample& s : sink->Played()) {
        // The sink keeps a sample's bytes in its PCM words; an I420 picture's luma comes first.
        const auto* luma = reinterpret_cast<const std::uint8_t*>(s.pcm.data());
        const bool whole = s.pcm.size() * 2 >= static_cast<std::size_t>(width) * height;
        measure->AddPicture(static_cast<double>(s.start) / UNITS, whole ? luma : nullptr, width,
                            height, width);
    }
}

void MeasureSound(TestSink* sink, TimingMeasure* measure) {
    const CMediaType& type = sink->Pin()->CurrentMediaType();
    ASSERT_GE(type.cbFormat, sizeof(WAVEFORMATEX));
    WAVEFORMATEX wave;
    std::memcpy(&wave, type.pbFormat, sizeof wave);
    ASSERT_GT(wave.nChannels, 0);
    ASSERT_GT(wave.nSamplesPerSec, 0u);
    // Where the renderer stands: a later start within the closed gap follows on, one further on
    // leaves silence, one that goes back is played at its time.
    REFERENCE_TIME written = 0;
    std::vector<float> first;
    for (const PlayedSample& s : sink->Played()) {
        const std::size_t count = s.pcm.size() / wave.nChannels;
        REFERENCE_TIME at = s.start;
        if (at > written && at - written <= kClosedGap) at = written;
        first.resize(count);
        for (std::size_t i = 0; i < count; ++i) first[i] = s.pcm[i * wave.nChannels] / 32768.0f;
        measure->AddSound(static_cast<double>(at) / UNITS, first.data(), count, 1,
                          static_cast<int>(wave.nSamplesPerSec));
        written = at + static_cast<REFERENCE_TIME>(count) * UNITS / wave.nSamplesPerSec;
    }
}

class TimingTablePreview : public TimingCaseTest {
protected:
    void SetUp() override { UseBuiltFilterLibraries(); }
};

TEST_P(TimingTablePreview, PlaysTheSourcesTimeline) {
    ASSERT_NO_FATAL_FAILURE(MakeSource());

    ComPtr<IFilterGraph2> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               graph.OutVoid()),
              S_OK);
    ASSERT_EQ(graph.As<IMediaFilter>()->SetSyncSource(nullptr), S_OK);
    ComPtr<IBaseFilter> splitter = Create(CLSID_LAVSplitterSource);
    ASSERT_EQ(
        splitter.As<IFileSourceFilter>()->Load(Utf8ToWide(source.file.string()).c_str(), nullptr),
        S_OK);
    ASSERT_EQ(graph->AddFilter(splitter.Get(), L"Source"), S_OK);
    ComPtr<TestSink> pictures, sound;
    for (const ComPtr<IPin>& pin : PinsOf(splitter.Get())) {
        const GUID major = FirstType(pin.Get()).majortype;
        if (major == MEDIATYPE_Video && !pictures) {
            pictures = Sink(graph.Get(), pin.Get(), CLSID_LAVVideo, MEDIATYPE_Video,
                            MEDIASUBTYPE_I420, /*decode=*/true);
        } else if (major == MEDIATYPE_Audio && !sound) {
            sound = Sink(graph.Get(), pin.Get(), CLSID_LAVAudio, MEDIATYPE_Audio, MEDIASUBTYPE_PCM,
                         /*decode=*/!OffersPcm(pin.Get()));
        }
    }
    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    ASSERT_PRED1(test::RunGoesAhead, control->Run());
    const long end = WaitForTheEnd(graph.Get());
    control->Stop();

    TimingOutcome ours;
    if (end == 0) {
        ours.unmade = "the preview did not end";
    } else if (end != EC_COMPLETE) {
        ours.unmade = "the preview ended with an error (event " + std::to_string(end) + ")";
    } else {
        TimingMeasure measure(source.truth.length + kKeptPastContent);
        if (pictures) MeasurePictures(pictures.Get(), &measure);
        if (sound) MeasureSound(sound.Get(), &measure);
        ours.failures = CheckTiming(source.truth, measure, kTolerance);
    }
    JudgeAgainstFloor(timingCase, ours,
                      FfmpegFloor(source, FloorOutputOf(FindPreset(timingCase.output)), kTolerance,
                                  kKeptPastContent));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimingTablePreview, TimingCaseIndices(), TimingCaseTestName);

[[maybe_unused]] ::testing::Environment* const kSummary = ::testing::AddGlobalTestEnvironment(
    new TimingSummary);

}  // namespace
