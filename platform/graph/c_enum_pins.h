#pragma once
// Enumerates a filter's pins as they were when it was made or last Reset; reports
// VFW_E_ENUM_OUT_OF_SYNC once the filter's pin version has moved on.

#include <atomic>
#include <vector>

#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

class CBaseFilter;

class CEnumPins final : public IEnumPins {
public:
    explicit CEnumPins(CBaseFilter* filter);
    ~CEnumPins();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** e) override;

private:
    CBaseFilter* filter_;  // with a reference
    std::atomic<long> ref_{0};
    std::vector<ComPtr<IPin>> pins_;
    std::size_t position_ = 0;
    int version_ = 0;
};
