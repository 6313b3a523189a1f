#include "platform/graph/c_enum_pins.h"

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_base_pin.h"

CEnumPins::CEnumPins(CBaseFilter* filter) : filter_(filter) {
    filter_->AddRef();
    Reset();
}

CEnumPins::~CEnumPins() {
    pins_.clear();
    filter_->Release();
}

HRESULT CEnumPins::QueryInterface(REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IEnumPins) {
        *out = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumPins::AddRef() { return static_cast<ULONG>(++ref_); }

ULONG CEnumPins::Release() {
    long count = --ref_;
    if (count == 0) {
        delete this;
    }
    return static_cast<ULONG>(count);
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins || (count > 1 && !fetched)) {
        return E_POINTER;
    }
    if (fetched) {
        *fetched = 0;
    }
    if (version_ != filter_->GetPinVersion()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    ULONG n = 0;
    while (n < count && position_ < pins_.size()) {
        pins[n++] = ComPtr<IPin>(pins_[position_++]).Detach();
    }
    if (fetched) {
        *fetched = n;
    }
    return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count) {
    if (version_ != filter_->GetPinVersion()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    if (pins_.size() - position_ < count) {
        position_ = pins_.size();
        return S_FALSE;
    }
    position_ += count;
    return S_OK;
}

HRESULT CEnumPins::Reset() {
    // Without the state lock: a filter completing a connection lists the pins upstream while its
    // upstream peer holds its own lock. A filter whose pins change guards its list itself, and
    // changes the version after the list, so a list read mid-change is caught by Next.
    pins_.clear();
    version_ = filter_->GetPinVersion();
    for (int i = 0; i < filter_->GetPinCount(); ++i) {
        if (CBasePin* pin = filter_->GetPin(i)) {
            pins_.emplace_back(static_cast<IPin*>(pin));
        }
    }
    position_ = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** e) {
    if (!e) {
        return E_POINTER;
    }
    auto* copy = new CEnumPins(filter_);
    copy->position_ = position_;
    *e = copy;
    copy->AddRef();
    return S_OK;
}
