/*
 * Leaves a derived class only the position methods to write: CUnknown supplies identity and
 * reference counting, while the IDispatch methods are answered here, with a type information count
 * of zero that agrees with GetTypeInfo's refusal.
 */
#pragma once
// The base of IMediaPosition implementations: late binding answers E_NOTIMPL.

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

class CMediaPosition : public CUnknown, public IMediaPosition {
public:
    CMediaPosition(const wchar_t* name, IUnknown* outer);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, DWORD, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPWSTR*, UINT, DWORD, long*) override { return E_NOTIMPL; }
    HRESULT Invoke(long, REFIID, DWORD, WORD, void*, void*, void*, UINT*) override {
        return E_NOTIMPL;
    }
};
