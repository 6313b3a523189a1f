#pragma once
// Enumerates the types a pin prefers by asking its GetMediaType position by position.

#include <atomic>

#include "platform/graph/graph_interfaces.h"

class CBasePin;

class CEnumMediaTypes final : public IEnumMediaTypes {
public:
    explicit CEnumMediaTypes(CBasePin* pin);
    ~CEnumMediaTypes();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** e) override;

private:
    CBasePin* pin_;  // with a reference
    std::atomic<long> ref_{0};
    int position_ = 0;
};
