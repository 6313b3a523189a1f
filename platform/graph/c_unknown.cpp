/*
 * Implements the object's own count and its answer for IUnknown, which derived classes fall back
 * to for interfaces they don't handle. The count starts at zero, so a creator takes a reference
 * before using the object.
 */
#include "platform/graph/c_unknown.h"

CUnknown::CUnknown(const wchar_t*, IUnknown* outer) : owner_(outer ? outer : &inner_) {
    inner_.self = this;
}

CUnknown::~CUnknown() = default;

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown) {
        // Hands out the inner unknown, not the owner, because an aggregating object needs a way to
        // reach this object's own count.
        return GetInterface(&inner_, out);
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CUnknown::NonDelegatingRelease() {
    long count = --m_cRef;
    if (count == 0) {
        // Guard against a Release from inside the destructor deleting us twice.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}

HRESULT GetInterface(IUnknown* p, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = p;
    p->AddRef();
    return S_OK;
}
