#include "externals/lav/lav_log.h"

#include "app/text_convert.h"
#include "externals/lav/lav_libav.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"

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
        PIN_INFO info{};
        if (FAILED(pin->QueryPinInfo(&info)) || !info.pFilter) {
            return {};
        }
        ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>::Attach(info.pFilter);
        if (ComPtr<IFileSourceFilter> source = filter.As<IFileSourceFilter>()) {
            LPWSTR file = nullptr;
            if (SUCCEEDED(source->GetCurFile(&file, nullptr)) && file) {
                std::string name = WideToUtf8(file);
                CoTaskMemFree(file);
                return name;
            }
        }
        // On upstream through the filter's first connected input.
        ComPtr<IEnumPins> pins;
        ComPtr<IPin> next;
        if (SUCCEEDED(filter->EnumPins(pins.Out()))) {
            for (ComPtr<IPin> candidate; !next && pins->Next(1, candidate.Out(), nullptr) == S_OK;) {
                PIN_DIRECTION direction = PINDIR_OUTPUT;
                ComPtr<IPin> peer;
                if (SUCCEEDED(candidate->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
                    SUCCEEDED(candidate->ConnectedTo(peer.Out()))) {
                    next = peer;
                }
            }
        }
        pin = next;
    }
    return {};
}

std::string PinNameOf(IPin* pin)
{
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) {
        return {};
    }
    if (info.pFilter) {
        info.pFilter->Release();
    }
    return WideToUtf8(info.achName);
}
