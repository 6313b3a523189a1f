#pragma once
// Enumerates the filters a graph held when the enumerator was made, in the graph's order.

#include <atomic>
#include <vector>

#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

class CEnumFilters final : public IEnumFilters {
public:
    explicit CEnumFilters(std::vector<ComPtr<IBaseFilter>> filters);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFilters** e) override;

private:
    std::atomic<long> ref_{0};
    std::vector<ComPtr<IBaseFilter>> filters_;
    std::size_t position_ = 0;
};
