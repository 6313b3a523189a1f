/*
 * Walks a pin's preferred types with nothing cached: Next and Skip ask the pin's GetMediaType at
 * position_ and move on after each S_OK. The enumerator holds a reference to the pin from
 * construction to destruction, so the pin outlives it.
 */
#include "platform/graph/c_enum_media_types.h"

#include "platform/graph/c_base_pin.h"

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin) : pin_(pin) { pin_->AddRef(); }

CEnumMediaTypes::~CEnumMediaTypes() { pin_->Release(); }

HRESULT CEnumMediaTypes::QueryInterface(REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IEnumMediaTypes) {
        *out = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++ref_); }

ULONG CEnumMediaTypes::Release() {
    long count = --ref_;
    if (count == 0) {
        delete this;
    }
    return static_cast<ULONG>(count);
}

HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    // fetched may be null only when at most one type is asked for; the return code then tells
    // whether it came.
    if (!types || (count > 1 && !fetched)) {
        return E_POINTER;
    }
    ULONG n = 0;
    while (n < count) {
        CMediaType mt;
        // Anything but S_OK ends the list, and position_ stays put, so a later call asks for the
        // same position again.
        if (pin_->GetMediaType(position_, &mt) != S_OK) {
            break;
        }
        ++position_;
        types[n] = CreateMediaType(&mt);
        if (!types[n]) {
            break;
        }
        ++n;
    }
    if (fetched) {
        *fetched = n;
    }
    return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        CMediaType mt;
        if (pin_->GetMediaType(position_, &mt) != S_OK) {
            return S_FALSE;
        }
        ++position_;
    }
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** e) {
    if (!e) {
        return E_POINTER;
    }
    auto* copy = new CEnumMediaTypes(pin_);
    copy->position_ = position_;
    *e = copy;
    // The copy starts with a count of 0; this reference is the caller's.
    copy->AddRef();
    return S_OK;
}
