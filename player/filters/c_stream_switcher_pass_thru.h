#pragma once
// Seeking of the switcher's output: readings come from the active input's upstream pin, settings
// go to the upstream pins of every connected input (the active one's result is returned). Part
// of the output pin, whose references it shares.

#include "platform/graph/c_pos_pass_thru.h"

class CStreamSwitcherFilter;

class CStreamSwitcherPassThru final : public CPosPassThru {
public:
    CStreamSwitcherPassThru(IUnknown* outer, HRESULT* result, CStreamSwitcherFilter* filter);

    // E_INVALIDARG for a rate of 0, which no input is asked about.
    HRESULT SetRate(double rate) override;

protected:
    // The active input's upstream seeking; empty without an active connected input.
    ComPtr<IMediaSeeking> Upstream() override;
    HRESULT SetUpstream(const std::function<HRESULT(IMediaSeeking*)>& set) override;

private:
    CStreamSwitcherFilter* filter_;
};
