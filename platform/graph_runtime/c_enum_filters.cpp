/*
 * Walks a fixed list of filters with one position, which Next and Skip move forward and Reset puts
 * back at the start. The list holds a reference on each filter, so they outlive a removal from the
 * graph while the enumerator exists. A new object has zero references, so its maker must AddRef it
 * before handing it out, as Clone does.
 */
#include "platform/graph_runtime/c_enum_filters.h"

CEnumFilters::CEnumFilters(std::vector<ComPtr<IBaseFilter>> filters)
    : filters_(std::move(filters)) {}

HRESULT CEnumFilters::QueryInterface(REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IEnumFilters) {
        *out = static_cast<IEnumFilters*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumFilters::AddRef() { return static_cast<ULONG>(++ref_); }

ULONG CEnumFilters::Release() {
    long count = --ref_;
    if (count == 0) {
        delete this;
    }
    return static_cast<ULONG>(count);
}

HRESULT CEnumFilters::Next(ULONG count, IBaseFilter** filters, ULONG* fetched) {
    if (!filters || (count > 1 && !fetched)) {
        return E_POINTER;
    }
    ULONG n = 0;
    while (n < count && position_ < filters_.size()) {
        // The temporary's reference passes to the caller, who must release it; the list keeps its
        // own.
        filters[n++] = ComPtr<IBaseFilter>(filters_[position_++]).Detach();
    }
    if (fetched) {
        *fetched = n;
    }
    return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumFilters::Skip(ULONG count) {
    // Compares with what is left, so the position never passes the end: with 5 filters at position
    // 3, Skip(2) gives S_OK, while Skip(3) stops at 5 with S_FALSE.
    if (filters_.size() - position_ < count) {
        position_ = filters_.size();
        return S_FALSE;
    }
    position_ += count;
    return S_OK;
}

HRESULT CEnumFilters::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT CEnumFilters::Clone(IEnumFilters** e) {
    if (!e) {
        return E_POINTER;
    }
    auto* copy = new CEnumFilters(filters_);
    copy->position_ = position_;
    *e = copy;
    copy->AddRef();
    return S_OK;
}
