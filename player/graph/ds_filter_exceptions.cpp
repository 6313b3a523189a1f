/*
 * Answers the graph builder as it picks filters, and vetoes one class by returning a failure once
 * the filter has been created.
 */
#include "player/graph/ds_filter_exceptions.h"

DsFilterExceptions::DsFilterExceptions() : CUnknown(L"filter exceptions", nullptr) {}

HRESULT DsFilterExceptions::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IAMGraphBuilderCallback)
        return GetInterface(static_cast<IAMGraphBuilderCallback*>(this), out);
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

// Nothing is refused by moniker; the class is read from the created filter instead.
HRESULT DsFilterExceptions::SelectedFilter(void*) { return S_OK; }

HRESULT DsFilterExceptions::CreatedFilter(IBaseFilter* filter) {
    CLSID clsid{};
    if (!filter || FAILED(filter->GetClassID(&clsid))) return S_OK;
    return clsid == CLSID_DtvDvdAudioDecoder ? E_FAIL : S_OK;
}
