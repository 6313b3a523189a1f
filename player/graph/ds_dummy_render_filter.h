#pragma once
// A sink with one input that takes any video or audio: the splitter step connects a byte-stream
// pin to it so that intelligent connect inserts a splitter in between. Only connected, never run.

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_input_pin.h"
#include "platform/graph/c_crit_sec.h"

#include <memory>

class DsDummyRenderFilter final : public CBaseFilter {
public:
    class DsSwitcherInputPin final : public CBaseInputPin {
    public:
        DsSwitcherInputPin(DsDummyRenderFilter* filter, CCritSec* lock, HRESULT* result);
        // Video or audio of any subtype and format; VFW_E_TYPE_NOT_ACCEPTED otherwise.
        HRESULT CheckMediaType(const CMediaType* mt) override;
    };

    DsDummyRenderFilter();
    ~DsDummyRenderFilter() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

private:
    CCritSec lock_;
    std::unique_ptr<DsSwitcherInputPin> input_;
};
