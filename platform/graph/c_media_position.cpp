/*
 * Answers queries for IMediaPosition and IDispatch with the same interface pointer, leaves other
 * ids to CUnknown, and reports that there is no type information.
 */
#include "platform/graph/c_media_position.h"

CMediaPosition::CMediaPosition(const wchar_t* name, IUnknown* outer) : CUnknown(name, outer) {}

HRESULT CMediaPosition::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IMediaPosition || iid == IID_IDispatch) {
        return GetInterface(static_cast<IMediaPosition*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CMediaPosition::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}
