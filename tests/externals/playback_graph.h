#pragma once
// Graphs of the filter libraries built by hand for tests: the splitter source, a decoder behind
// each compressed pin, the audio renderer (on its silent output: no sound server is asked) and the
// windowless video renderer.

#include <filesystem>
#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

struct PlaybackOptions {
    // Every audio stream through the audio switcher; else the first audio stream only.
    bool allAudio = false;
    // The graph's own clock (the audio renderer's); false runs free, each sample on arrival.
    bool clock = true;
    // With clock: the graph runs on this one instead (a test's, moved by hand).
    IReferenceClock* syncSource = nullptr;
};

struct Playback {
    ComPtr<IFilterGraph2> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IBaseFilter> source;
    ComPtr<IBaseFilter> videoRenderer;  // empty without video
    ComPtr<IBaseFilter> audioRenderer;  // empty without audio
    ComPtr<IBaseFilter> audioSwitcher;  // with allAudio and two or more audio streams
};

// Makes the class table know the filter libraries of the build and keeps the sound server out.
void UseBuiltFilterLibraries();

// The pins of a filter in its order.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter);
// The first type a pin offers.
CMediaType FirstType(IPin* pin);

// Builds the graph; the test fails (and the result is partial) where a step fails. Recording of
// the renderers is on.
Playback BuildPlayback(const std::filesystem::path& clip, PlaybackOptions options = {});

// Waits for the event (true), collecting the codes seen; false after timeoutMs without it.
bool WaitForEvent(IFilterGraph2* graph, long code, std::vector<long>* seen = nullptr,
                  int timeoutMs = 120000);
// What a renderer recorded.
std::vector<RenderedSample> Rendered(IBaseFilter* renderer);
// The sum of the recorded samples' lengths.
REFERENCE_TIME RenderedLength(const std::vector<RenderedSample>& samples);

// What FFmpeg's own prober decodes from a clip's first stream of a kind ('v' or 'a'): each frame's
// start in media time (from the container's start) and, for sound, its samples.
struct ProbedFrame {
    REFERENCE_TIME start;
    int samples;
};
std::vector<ProbedFrame> ProbeFrames(const std::filesystem::path& clip, char kind);
// The sample rate of the clip's first audio stream.
int ProbeSampleRate(const std::filesystem::path& clip);
