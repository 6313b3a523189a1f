// Plays a generated 1080p30 h264 + aac clip of 20 s through the preview's graph (the splitter and
// decoder libraries of lav/, the audio and video renderers) as fast as it goes: the graph runs
// without a clock, so every sample is rendered on arrival and the audio renderer plays into its
// silent output. The ffmpeg program does the same work for comparison: demuxing, decoding, the
// pictures converted to 32-bit BGRA and the sound to 16-bit PCM:
//     ffmpeg -i clip -pix_fmt bgra -c:a pcm_s16le -f null -
// Each side runs in a process of its own, N rounds (3 unless told) taking turns; the best wall
// time of each and the ratio graph/ffmpeg are printed (goal: at most 1.2).
//
// playback_bench [--runs N]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/run_program.h"
#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "platform/wide_text.h"

namespace {

ComPtr<IBaseFilter> Create(REFCLSID clsid) {
    ComPtr<IBaseFilter> filter;
    CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, filter.OutVoid());
    return filter;
}

ComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION direction) {
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    if (filter && SUCCEEDED(filter->EnumPins(pins.Out()))) {
        while (pins->Next(1, pin.Out(), nullptr) == S_OK) {
            PIN_DIRECTION d;
            if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction) {
                return pin;
            }
        }
    }
    return {};
}

// Decoder and renderer behind a splitter pin; false when a step fails.
bool Render(IFilterGraph2* graph, IPin* pin, REFCLSID decoderClass, REFCLSID rendererClass) {
    ComPtr<IBaseFilter> decoder = Create(decoderClass);
    ComPtr<IBaseFilter> renderer = Create(rendererClass);
    return decoder && renderer && SUCCEEDED(graph->AddFilter(decoder.Get(), nullptr)) &&
           SUCCEEDED(graph->AddFilter(renderer.Get(), nullptr)) &&
           SUCCEEDED(
               graph->ConnectDirect(pin, PinOf(decoder.Get(), PINDIR_INPUT).Get(), nullptr)) &&
           SUCCEEDED(graph->ConnectDirect(PinOf(decoder.Get(), PINDIR_OUTPUT).Get(),
                                          PinOf(renderer.Get(), PINDIR_INPUT).Get(), nullptr));
}

// The child side: one playback through the graph, start to end.
int PlayThroughGraph(const std::string& clip) {
    // No sound server is asked: the silent output takes the sound as fast as it comes.
    setenv("PULSE_SERVER", "unix:/nonexistent/playback-bench", 1);
    CoInitialize(nullptr);
    RegisterFilterLibraries(PlatformUtf8ToWide(REELSMITH_BUILD_FOLDER));
    ComPtr<IFilterGraph2> graph;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                                graph.OutVoid()))) {
        return 1;
    }
    graph.As<IMediaFilter>()->SetSyncSource(nullptr);
    ComPtr<IBaseFilter> source = Create(CLSID_LAVSplitterSource);
    if (!source ||
        FAILED(source.As<IFileSourceFilter>()->Load(PlatformUtf8ToWide(clip).c_str(), nullptr)) ||
        FAILED(graph->AddFilter(source.Get(), L"Source"))) {
        return 1;
    }
    bool video = false;
    bool audio = false;
    ComPtr<IEnumPins> pins;
    source->EnumPins(pins.Out());
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Out(), nullptr) == S_OK) {
        ComPtr<IEnumMediaTypes> types;
        AM_MEDIA_TYPE* type = nullptr;
        if (FAILED(pin->EnumMediaTypes(types.Out())) || types->Next(1, &type, nullptr) != S_OK) {
            continue;
        }
        GUID major = type->majortype;
        DeleteMediaType(type);
        if (major == MEDIATYPE_Video && !video) {
            video = Render(graph.Get(), pin.Get(), CLSID_LAVVideo, CLSID_VideoMixingRenderer9);
        } else if (major == MEDIATYPE_Audio && !audio) {
            audio = Render(graph.Get(), pin.Get(), CLSID_LAVAudio, CLSID_DSoundRender);
        }
    }
    if (!video || !audio || FAILED(graph.As<IMediaControl>()->Run())) {
        return 1;
    }
    ComPtr<IMediaEvent> events = graph.As<IMediaEvent>();
    for (;;) {
        long code = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        if (events->GetEvent(&code, &p1, &p2, -1) != S_OK) {
            return 1;
        }
        if (code == EC_COMPLETE) {
            break;
        }
        if (code == EC_ERRORABORT || code == EC_USERABORT) {
            return 1;
        }
    }
    graph.As<IMediaControl>()->Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--graph") == 0) {
        return PlayThroughGraph(argv[2]);
    }
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    std::filesystem::path clip = bench::MakeClip(
        std::filesystem::path(REELSMITH_BENCH_MEDIA_DIR) / "source-1080p30-20s.mp4", "1920x1080",
        48000, 20, "veryfast");
    if (clip.empty()) {
        std::fprintf(stderr, "playback_bench: cannot make the clip with ffmpeg\n");
        return 1;
    }
    std::printf("clip: %s (1920x1080, 30 fps, 20 s, h264 + aac 48000 Hz stereo)\n", clip.c_str());
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    double graph = 0;
    double ffmpeg = 0;
    for (int run = 0; run < runs; ++run) {
        const bench::ProgramUsage g = bench::RunProgram(self, {"--graph", clip.string()});
        const bench::ProgramUsage f = bench::RunProgram(
            "ffmpeg", {"-nostdin", "-v", "error", "-i", clip.string(), "-pix_fmt", "bgra", "-c:a",
                       "pcm_s16le", "-f", "null", "-"});
        if (!g.ok || !f.ok) {
            std::printf("failed (graph %s, ffmpeg %s)\n", g.ok ? "ok" : "failed",
                        f.ok ? "ok" : "failed");
            return 1;
        }
        graph = run == 0 ? g.seconds : std::min(graph, g.seconds);
        ffmpeg = run == 0 ? f.seconds : std::min(ffmpeg, f.seconds);
    }
    std::printf(
        "graph %.2f s, ffmpeg %.2f s, ratio graph/ffmpeg %.2f (goal: at most 1.20), best of %d\n",
        graph, ffmpeg, graph / ffmpeg, runs);
    return 0;
}
