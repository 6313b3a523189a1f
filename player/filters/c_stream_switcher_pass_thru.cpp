/*
 * Routes seeking through the switcher: Upstream finds the seeking interface above the active
 * input, while SetUpstream applies a change above every connected input that supports seeking.
 */
#include "player/filters/c_stream_switcher_pass_thru.h"

#include "player/filters/c_stream_switcher_filter.h"
#include "player/filters/c_stream_switcher_input_pin.h"

CStreamSwitcherPassThru::CStreamSwitcherPassThru(IUnknown* outer, HRESULT* result,
                                                 CStreamSwitcherFilter* filter)
    : CPosPassThru(L"stream switcher seeking", outer), filter_(filter) {
    if (result) {
        *result = S_OK;
    }
}

ComPtr<IMediaSeeking> CStreamSwitcherPassThru::Upstream() {
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    if (!active) {
        return {};
    }
    ComPtr<IPin> upstream;
    if (FAILED(active->ConnectedTo(upstream.Out()))) {
        return {};
    }
    return upstream.As<IMediaSeeking>();
}

// Only the active input's result is reported. If it succeeds and another input fails, the caller
// sees success; if it is missing or cannot seek, the result stays E_NOTIMPL even when others took
// the change.
HRESULT CStreamSwitcherPassThru::SetUpstream(const std::function<HRESULT(IMediaSeeking*)>& set) {
    HRESULT result = E_NOTIMPL;
    CStreamSwitcherInputPin* active = filter_->ActiveInput();
    for (CStreamSwitcherInputPin* input : filter_->Inputs()) {
        ComPtr<IPin> upstream;
        if (FAILED(input->ConnectedTo(upstream.Out()))) {
            continue;
        }
        ComPtr<IMediaSeeking> target = upstream.As<IMediaSeeking>();
        if (!target) {
            continue;
        }
        HRESULT hr = set(target.Get());
        if (input == active) {
            result = hr;
        }
    }
    return result;
}

HRESULT CStreamSwitcherPassThru::SetRate(double rate) {
    // Zero is stopped here before it can reach any input; negative rates are passed on.
    if (rate == 0.0) {
        return E_INVALIDARG;
    }
    return CPosPassThru::SetRate(rate);
}
