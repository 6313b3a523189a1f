#include "externals/lav/lav_log.h"

#include "app/text_convert.h"
#include "externals/lav/lav_libav.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_utils.h"

namespace {

// Filters between a pin and its source, at most: a graph is never deeper than this.
constexpr int kMostHops = 16;

}  // namespace

void LavLogError(const std::string& subject, const std::string& text)
{
    const std::string line = subject.empty() ? text : subject + ": " + text;
    av_log(nullptr, AV_LOG_ERROR, "%s\n", line.c_str());
}

std::string SourceFileOf(IPin* output)
{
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
        pin = UpstreamPinOf(filter.Get(), nullptr);
    }
    return {};
}

std::string PinNameOf(IPin* pin) { return WideToUtf8(PinName(pin)); }
