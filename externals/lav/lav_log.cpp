/*
 * Sends error lines to the log of the program that loaded the library, and finds the file a pin's
 * data comes from. One atomic route is shared: LavSetLogRoute stores it, LavLogError loads it for
 * each line, and LavLogName keeps the one it named its tag through, so that the same route is told
 * to forget it. While no route is set, lines go to FFmpeg's log.
 */
#include "externals/lav/lav_log.h"

#include "app/text_convert.h"
#include "externals/lav/lav_libav.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"

#include <atomic>

namespace {

// Filters between a pin and its source, at most: a graph is never deeper than this.
constexpr int kMostHops = 16;

std::atomic<const FilterLogRoute*> g_route{nullptr};

}  // namespace

void LavLogError(const char* component, const std::string& subject, const std::string& text) {
    if (const FilterLogRoute* route = g_route.load(); route && route->write) {
        route->write(component, subject.c_str(), text.c_str());
        return;
    }
    const std::string line = subject.empty() ? text : subject + ": " + text;
    av_log(nullptr, AV_LOG_ERROR, "%s\n", line.c_str());
}

void LavSetLogRoute(const FilterLogRoute* route) {
    g_route.store(route);
    if (route && route->ffmpegLog) {
        av_log_set_callback(route->ffmpegLog);
    }
}

void LavLogName::Name(const void* tag, const char* component, const std::string& file) {
    Forget();
    route_ = g_route.load();
    if (route_ && route_->name && tag) {
        tag_ = tag;
        route_->name(tag, component, file.c_str());
    }
}

void LavLogName::Forget() {
    // tag_ is set only once route_ was found non-null, so testing the tag covers both; clearing it
    // below makes a second call do nothing.
    if (tag_ && route_->forget) {
        route_->forget(tag_);
    }
    tag_ = nullptr;
}

std::string SourceFileOf(IPin* output) {
    ComPtr<IPin> pin(output);
    for (int hop = 0; pin && hop < kMostHops; ++hop) {
        ComPtr<IBaseFilter> filter = FilterOfPin(pin.Get());
        if (!filter) {
            return {};
        }
        if (ComPtr<IFileSourceFilter> source = filter.As<IFileSourceFilter>()) {
            LPWSTR file = nullptr;
            if (SUCCEEDED(source->GetCurFile(&file, nullptr)) && file) {
                std::string name = WideToUtf8(file);
                CoTaskMemFree(file);
                return name;
            }
        }
        // No file name from this filter: go on with the output that feeds it. A null pin ends the
        // loop, and the result is "".
        pin = UpstreamPinOf(filter.Get(), nullptr);
    }
    return {};
}

std::string PinNameOf(IPin* pin) { return WideToUtf8(PinName(pin)); }
