/*
 * Gives a graph one input pin that judges a connection by major type alone. The filter owns the
 * pin, and both work under the filter's single lock.
 */
#include "player/graph/ds_dummy_render_filter.h"

#include "platform/graph/graph_types.h"

namespace {

REELSMITH_GUID(CLSID_DsDummyRenderFilter, 0x7BB4E5A4, 0x1D39, 0x4C5E, 0x9E, 0x47, 0x0F, 0x5A, 0x52,
               0x86, 0xC3, 0x21);

}  // namespace

DsDummyRenderFilter::DsSwitcherInputPin::DsSwitcherInputPin(DsDummyRenderFilter* filter,
                                                            CCritSec* lock, HRESULT* result)
    : CBaseInputPin(L"dummy input", filter, lock, result, L"Input") {}

HRESULT DsDummyRenderFilter::DsSwitcherInputPin::CheckMediaType(const CMediaType* mt) {
    if (!mt) return E_POINTER;
    return mt->majortype == MEDIATYPE_Video || mt->majortype == MEDIATYPE_Audio
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
}

DsDummyRenderFilter::DsDummyRenderFilter()
    : CBaseFilter(L"dummy render filter", nullptr, &lock_, CLSID_DsDummyRenderFilter) {
    HRESULT hr = S_OK;
    // The pin keeps using lock_, which is declared before input_ and is therefore destroyed after
    // it.
    input_ = std::make_unique<DsSwitcherInputPin>(this, &lock_, &hr);
}

DsDummyRenderFilter::~DsDummyRenderFilter() = default;

// The pointer is borrowed: input_ stays the owner and no reference is added here. Any index but 0
// gives null.
CBasePin* DsDummyRenderFilter::GetPin(int n) { return n == 0 ? input_.get() : nullptr; }
