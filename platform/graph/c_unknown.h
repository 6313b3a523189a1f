#pragma once
// The reference-counted root of the framework's objects, with aggregation: an object created with
// an outer object passes QueryInterface, AddRef and Release of its interfaces to that object, and
// keeps its own count and interface table behind the non-delegating operations.

#include <atomic>

#include "platform/graph/com_base.h"

struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // outer: the aggregating object, or null for an object that stands alone.
    CUnknown(const wchar_t* name, IUnknown* outer);
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    virtual ~CUnknown();

    // The IUnknown that counts references for this object: the outer object or our own.
    IUnknown* GetOwner() const { return owner_; }
    // The non-delegating unknown as an IUnknown, for an aggregating object to hold.
    IUnknown* GetInner() { return &inner_; }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    ULONG NonDelegatingAddRef() override;
    // Deletes the object when the count reaches zero.
    ULONG NonDelegatingRelease() override;

protected:
    std::atomic<long> m_cRef{0};

private:
    struct Inner : IUnknown {
        CUnknown* self = nullptr;
        HRESULT QueryInterface(REFIID iid, void** out) override {
            return self->NonDelegatingQueryInterface(iid, out);
        }
        ULONG AddRef() override { return self->NonDelegatingAddRef(); }
        ULONG Release() override { return self->NonDelegatingRelease(); }
    };
    Inner inner_;
    IUnknown* owner_;
};

// Hands out p with a reference through out. S_OK.
HRESULT GetInterface(IUnknown* p, void** out);

// What a class's CreateInstance does: the object make() returns (made with outer) hands out iid.
// An outer object is taken only with iid IUnknown (CLASS_E_NOAGGREGATION otherwise); the object
// goes again when it has no interface iid.
template <class Make>
HRESULT CreateObject(IUnknown* outer, REFIID iid, void** out, Make make) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (outer && iid != IID_IUnknown) {
        return CLASS_E_NOAGGREGATION;
    }
    CUnknown* object = make();
    object->NonDelegatingAddRef();
    HRESULT hr = object->NonDelegatingQueryInterface(iid, out);
    object->NonDelegatingRelease();
    return hr;
}

// The IUnknown of a class derived from CUnknown and from interfaces: goes to the owner.
#define DECLARE_IUNKNOWN                                      \
    HRESULT QueryInterface(REFIID iid, void** out) override { \
        return GetOwner()->QueryInterface(iid, out);          \
    }                                                         \
    ULONG AddRef() override { return GetOwner()->AddRef(); }  \
    ULONG Release() override { return GetOwner()->Release(); }
