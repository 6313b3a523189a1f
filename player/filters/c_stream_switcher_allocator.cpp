/*
 * Hands the allocator's reference counting to its filter, so whoever holds the allocator keeps the
 * filter alive and a release never destroys the allocator alone.
 */
#include "player/filters/c_stream_switcher_allocator.h"

#include "platform/graph/c_base_filter.h"

CStreamSwitcherAllocator::CStreamSwitcherAllocator(CStreamSwitcherInputPin* pin,
                                                   CBaseFilter* filter, HRESULT* result)
    : CMemAllocator(L"stream switcher allocator", nullptr, result), pin_(pin), filter_(filter) {}

ULONG CStreamSwitcherAllocator::NonDelegatingAddRef() { return filter_->AddRef(); }

ULONG CStreamSwitcherAllocator::NonDelegatingRelease() { return filter_->Release(); }
