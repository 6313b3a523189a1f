/*
 * Builds a filter graph step by step so that the test decides each connection. Construction adds
 * the switcher and the sink but leaves them unconnected; AddSource then joins one more source to a
 * free input, and ConnectOutput joins the switcher to the sink. Switcher and sink are held twice:
 * a raw pointer gives the concrete class's methods, a ComPtr beside it holds the reference.
 */
#pragma once
// An audio switcher in a graph with a recording sink on its output and test sources on its inputs.

#include <gtest/gtest.h>

#include <vector>

#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"
#include "player/filters/c_stream_switcher_input_pin.h"
#include "player/filters/c_stream_switcher_output_pin.h"
#include "player/filters/ds_audio_switcher_filter.h"
#include "tests/graph_support/test_push_source.h"
#include "tests/graph_support/test_sink.h"

struct SwitcherGraph {
    explicit SwitcherGraph(TestSinkOptions sinkOptions = {}) {
        CoInitialize(nullptr);
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IFilterGraph2,
                         graph.OutVoid());
        // Starts as a failure, so the check below also catches a constructor that never writes its
        // result.
        HRESULT hr = E_FAIL;
        switcher = new DsAudioSwitcherFilter(&hr);
        EXPECT_EQ(hr, S_OK);
        switcherRef = ComPtr<IBaseFilter>(switcher);
        sink = new TestSink(sinkOptions);
        sinkRef = ComPtr<IBaseFilter>(sink);
        graph->AddFilter(switcher, L"Audio Switcher");
        graph->AddFilter(sink, L"sink");
        control = QueryAs<IMediaControl>(graph.Get());
        select = QueryAs<IAMStreamSelect>(switcher);
    }

    // Adds a source and connects its output `output` to the switcher's free input.
    TestPushSource* AddSource(TestSourceOptions options, int output = 0) {
        auto* source = new TestPushSource(std::move(options));
        sources.emplace_back(source);
        graph->AddFilter(source, nullptr);
        ComPtr<IPin> free = FirstFreeInputPin(switcher);
        EXPECT_TRUE(free);
        // A refused connection only marks the test as failed; the source is returned all the same.
        EXPECT_EQ(graph->ConnectDirect(source->Output(output), free.Get(), nullptr), S_OK);
        return source;
    }

    HRESULT ConnectOutput() {
        return graph->ConnectDirect(switcher->OutputPin(), sink->Pin(), nullptr);
    }

    // The n-th input (1-based, as GetPin counts them).
    CStreamSwitcherInputPin* Input(int n) {
        // The cast is unchecked, so n must name an input pin.
        return static_cast<CStreamSwitcherInputPin*>(switcher->GetPin(n));
    }

    // Members are destroyed from last to first, so the control interfaces and the filter
    // references go before the graph's.
    ComPtr<IFilterGraph2> graph;
    DsAudioSwitcherFilter* switcher = nullptr;
    ComPtr<IBaseFilter> switcherRef;
    TestSink* sink = nullptr;
    ComPtr<IBaseFilter> sinkRef;
    std::vector<ComPtr<IBaseFilter>> sources;
    ComPtr<IMediaControl> control;
    ComPtr<IAMStreamSelect> select;
};

inline TestSourceOptions Tone(double frequency) {
    TestSourceOptions o;
    o.frequency = frequency;
    return o;
}

inline TestSourceOptions Manual() {
    TestSourceOptions o;
    o.stream = false;
    return o;
}
