/*
 * Builds playback graphs by hand for the tests and reads back what they rendered, with ffprobe's
 * account of the same clip to compare against. UseBuiltFilterLibraries has to run first, since the
 * filters are created by class id. BuildPlayback then joins source, decoders and renderers, with
 * recording on; the test runs the graph, waits in WaitForEvent and fetches the log with Rendered.
 * The Probe functions run ffprobe as a separate process and turn its times into the same 100 ns
 * units, so both sides can be compared directly.
 */
#include "tests/externals/playback_graph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/text_convert.h"
#include "engine/ff_log_route.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "platform/graph_runtime/vmr9_interfaces.h"
#include "player/filters/ds_audio_switcher_filter.h"

void UseBuiltFilterLibraries() {
    // A sound server on the machine running the tests is not theirs to use.
    setenv("PULSE_SERVER", "unix:/nonexistent/reelsmith-tests", 1);
    CoInitialize(nullptr);
    SetFilterLibraryLogRoute(FfmpegFilterLogRoute());
    RegisterFilterLibraries(Utf8ToWide(REELSMITH_BUILD_FOLDER));
}

// A failure to get a type is not reported; callers compare the major type and pass over a pin that
// doesn't match.
CMediaType FirstType(IPin* pin) {
    CMediaType type;
    FirstMediaType(pin, &type);
    return type;
}

namespace {

// A failed creation fails the test and gives back an empty pointer.
ComPtr<IBaseFilter> Create(REFCLSID clsid) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, filter.OutVoid()),
              S_OK);
    return filter;
}

// The pin itself when it offers PCM, else a new decoder's output.
ComPtr<IPin> Decoded(Playback& p, IPin* pin, bool video) {
    std::vector<CMediaType> types;
    DistinctMediaTypes(pin, &types);
    for (const CMediaType& t : types) {
        // One PCM type among those offered is enough: the pin then goes on without a decoder, and
        // no filter is added to the graph.
        if (t.subtype == MEDIASUBTYPE_PCM) {
            return ComPtr<IPin>(pin);
        }
    }
    ComPtr<IBaseFilter> decoder = Create(video ? CLSID_LAVVideo : CLSID_LAVAudio);
    if (!decoder) {
        return {};
    }
    // SUCCEEDED and not S_OK: with several audio streams each decoder is added under the same
    // name, and the graph answers a repeated name with a success code of its own.
    EXPECT_TRUE(
        SUCCEEDED(p.graph->AddFilter(decoder.Get(), video ? L"Video Decoder" : L"Audio Decoder")));
    // Both filters must be in the graph before ConnectDirect. The input is joined before the
    // output is handed out, because what a decoder offers depends on what it is fed.
    EXPECT_EQ(p.graph->ConnectDirect(pin, GetInputPin(decoder.Get()).Get(), nullptr), S_OK);
    return GetOutputPin(decoder.Get());
}

}  // namespace

Playback BuildPlayback(const std::filesystem::path& clip, PlaybackOptions options) {
    Playback p;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                               p.graph.OutVoid()),
              S_OK);
    p.control = p.graph.As<IMediaControl>();
    p.seeking = p.graph.As<IMediaSeeking>();
    // With clock false the graph gets a null clock, even if syncSource is set. With clock true and
    // a syncSource it gets that one, and with clock true alone nothing is set and the graph picks
    // its own.
    if (!options.clock || options.syncSource) {
        IReferenceClock* clock = options.clock ? options.syncSource : nullptr;
        EXPECT_EQ(p.graph.As<IMediaFilter>()->SetSyncSource(clock), S_OK);
    }
    p.source = Create(CLSID_LAVSplitterSource);
    EXPECT_EQ(p.source.As<IFileSourceFilter>()->Load(Utf8ToWide(clip.string()).c_str(), nullptr),
              S_OK);
    EXPECT_EQ(p.graph->AddFilter(p.source.Get(), L"Source"), S_OK);

    std::vector<ComPtr<IPin>> video;
    std::vector<ComPtr<IPin>> audio;
    // The pins are sorted by kind in the source's order, so front() is the clip's first stream.
    // Pins of other kinds, such as subtitles, stay unconnected.
    for (const ComPtr<IPin>& pin : PinsOf(p.source.Get())) {
        GUID major = FirstType(pin.Get()).majortype;
        if (major == MEDIATYPE_Video) {
            video.push_back(pin);
        } else if (major == MEDIATYPE_Audio) {
            audio.push_back(pin);
        }
    }
    if (!video.empty()) {
        ComPtr<IPin> decoded = Decoded(p, video.front().Get(), true);
        p.videoRenderer = Create(CLSID_VideoMixingRenderer9);
        EXPECT_EQ(p.graph->AddFilter(p.videoRenderer.Get(), L"Video Renderer"), S_OK);
        EXPECT_EQ(p.graph->ConnectDirect(decoded.Get(), GetInputPin(p.videoRenderer.Get()).Get(),
                                         nullptr),
                  S_OK);
        // Recording is switched on before the graph first runs, so the first sample is in the log
        // too.
        p.videoRenderer.As<IRenderedSamples>()->Record(TRUE);
    }
    if (!audio.empty()) {
        ComPtr<IPin> decoded;
        // With a single audio stream there is nothing to switch: it takes the direct way below and
        // audioSwitcher stays empty.
        if (options.allAudio && audio.size() > 1) {
            // Starts as a failure, so a constructor that never sets it is noticed.
            HRESULT hr = E_FAIL;
            p.audioSwitcher = ComPtr<IBaseFilter>(new DsAudioSwitcherFilter(&hr));
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(p.graph->AddFilter(p.audioSwitcher.Get(), L"Audio Switcher"), S_OK);
            for (const ComPtr<IPin>& pin : audio) {
                ComPtr<IPin> out = Decoded(p, pin.Get(), false);
                // The free pin is looked up anew for each stream, as the last connection used one
                // up. The streams are joined in the source's order.
                EXPECT_EQ(p.graph->ConnectDirect(
                              out.Get(), FirstFreeInputPin(p.audioSwitcher.Get()).Get(), nullptr),
                          S_OK);
            }
            decoded = GetOutputPin(p.audioSwitcher.Get());
        } else {
            decoded = Decoded(p, audio.front().Get(), false);
        }
        p.audioRenderer = Create(CLSID_DSoundRender);
        EXPECT_EQ(p.graph->AddFilter(p.audioRenderer.Get(), L"Audio Renderer"), S_OK);
        EXPECT_EQ(p.graph->ConnectDirect(decoded.Get(), GetInputPin(p.audioRenderer.Get()).Get(),
                                         nullptr),
                  S_OK);
        p.audioRenderer.As<IRenderedSamples>()->Record(TRUE);
    }
    return p;
}

// Events are taken off the queue as they are read, so a later wait won't see those passed over
// here. The awaited code is itself added to seen.
bool WaitForEvent(IFilterGraph2* graph, long code, std::vector<long>* seen, int timeoutMs) {
    ComPtr<IMediaEvent> events = QueryAs<IMediaEvent>(graph);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        long got = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        // Waits at most 100 ms at a time, so that the deadline is checked again even when no event
        // comes.
        if (events->GetEvent(&got, &p1, &p2, 100) != S_OK) {
            continue;
        }
        // Only the code is kept, so the event's parameters can be freed at once.
        events->FreeEventParams(got, p1, p2);
        if (seen) {
            seen->push_back(got);
        }
        if (got == code) {
            return true;
        }
    }
    return false;
}

std::vector<RenderedSample> Rendered(IBaseFilter* renderer) {
    std::vector<RenderedSample> samples;
    ComPtr<IRenderedSamples> log = QueryAs<IRenderedSamples>(renderer);
    if (!log) {
        return samples;
    }
    for (;;) {
        RenderedSample chunk[256];
        long count = 0;
        // Each read starts where the last one ended: 600 samples come as 256, 256 and 88, and the
        // next read gives none and ends the loop. A failed read returns what was gathered so far.
        if (FAILED(log->Read(static_cast<long>(samples.size()), 256, chunk, &count)) ||
            count == 0) {
            return samples;
        }
        samples.insert(samples.end(), chunk, chunk + count);
    }
}

REFERENCE_TIME RenderedLength(const std::vector<RenderedSample>& samples) {
    REFERENCE_TIME total = 0;
    for (const RenderedSample& s : samples) {
        // Gaps don't count: samples from 0 to 1 s and from 3 to 4 s add up to 2 s.
        total += s.stop - s.start;
    }
    return total;
}

namespace {

// The "key=value" lines ffprobe prints for its arguments.
std::vector<std::pair<std::string, std::string>> Probe(const std::string& arguments,
                                                       const std::filesystem::path& clip) {
    // Without the section wrappers ffprobe prints nothing but the key and value lines.
    std::string command = "ffprobe -v error " + arguments + " -of default=noprint_wrappers=1 '" +
                          clip.string() + "'";
    std::vector<std::pair<std::string, std::string>> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run ffprobe";
        return lines;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            // The value runs from the first equals sign to the last character before the line end:
            // in "start_time=0.080000" the sign is at 10 and the last digit at 18, which gives 8
            // characters.
            lines.emplace_back(text.substr(0, equals),
                               text.substr(equals + 1, text.find_last_not_of("\r\n") - equals));
        }
    }
    // A non-zero exit of ffprobe fails the test; the lines read until then are still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

// Rounds, since a product such as 0.04 s times UNITS may fall just beside 400,000. std::stod
// throws on text that is no number, so callers sort out "N/A" first.
REFERENCE_TIME Seconds(const std::string& text) { return std::llround(std::stod(text) * UNITS); }

}  // namespace

// Times are made relative to the container's start: with a start of 1.4 s, a frame at 1.44 s is
// given as 0.04 s. Without a known start they stay as they are.
std::vector<ProbedFrame> ProbeFrames(const std::filesystem::path& clip, char kind) {
    REFERENCE_TIME start = 0;
    for (const auto& [key, value] : Probe("-show_entries format=start_time", clip)) {
        if (key == "start_time" && value != "N/A") {
            start = Seconds(value);
        }
    }
    std::vector<ProbedFrame> frames;
    std::string select = std::string("-select_streams ") + kind + ":0";
    for (const auto& [key, value] :
         Probe(select + " -show_entries frame=best_effort_timestamp_time,nb_samples", clip)) {
        // A timestamp line opens a new frame and a sample count belongs to the frame opened last.
        // Pictures have no count and keep 0.
        if (key == "best_effort_timestamp_time") {
            frames.push_back({value == "N/A" ? 0 : Seconds(value) - start, 0});
        } else if (key == "nb_samples" && !frames.empty()) {
            frames.back().samples = std::stoi(value);
        }
    }
    return frames;
}

int ProbeSampleRate(const std::filesystem::path& clip) {
    for (const auto& [key, value] :
         Probe("-select_streams a:0 -show_entries stream=sample_rate", clip)) {
        if (key == "sample_rate") {
            return std::stoi(value);
        }
    }
    // 0 means that no sample rate was found; callers must check for it before dividing by the
    // rate.
    return 0;
}
