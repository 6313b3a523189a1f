#pragma once
// The allocator each switcher input offers upstream. It is part of its filter: its references
// are the filter's, so it lives exactly as long as the filter.

#include "platform/graph/c_mem_allocator.h"

class CStreamSwitcherInputPin;
class CBaseFilter;

class CStreamSwitcherAllocator : public CMemAllocator {
public:
    CStreamSwitcherAllocator(CStreamSwitcherInputPin* pin, CBaseFilter* filter, HRESULT* result);

    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    CStreamSwitcherInputPin* Pin() const { return pin_; }

private:
    CStreamSwitcherInputPin* pin_;
    CBaseFilter* filter_;
};
