/*
 * Finds the target filter afresh on each call, so the answer follows filters as they join or leave
 * the graph. The interface asked for picks the target: volume and balance look for IBasicAudio,
 * the size calls for IBasicVideo, and the target's result goes back to the caller unchanged.
 */
#include "platform/graph_runtime/c_graph_basic_forwarding.h"

CGraphBasicForwarding::CGraphBasicForwarding(IUnknown* owner, GraphFilterList& graph)
    : CUnknown(L"graph basic forwarding", owner), graph_(graph) {}

HRESULT CGraphBasicForwarding::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IBasicAudio) {
        return GetInterface(static_cast<IBasicAudio*>(this), out);
    }
    if (iid == IID_IBasicVideo) {
        return GetInterface(static_cast<IBasicVideo*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

template <class T>
ComPtr<T> CGraphBasicForwarding::FirstFilterWith() {
    // The snapshot's order decides which filter wins when several have the interface.
    for (const ComPtr<IBaseFilter>& f : graph_.Snapshot()) {
        if (ComPtr<T> found = f.As<T>()) {
            return found;
        }
    }
    return {};
}

// Expands to a declaration and a return, so it has to be the whole body of a method. The named
// ComPtr holds a reference on the filter until the forwarded call has returned.
#define REELSMITH_FORWARD(type, call)              \
    ComPtr<type> target = FirstFilterWith<type>(); \
    return target ? target->call : E_NOTIMPL

HRESULT CGraphBasicForwarding::put_Volume(long volume) {
    REELSMITH_FORWARD(IBasicAudio, put_Volume(volume));
}
HRESULT CGraphBasicForwarding::get_Volume(long* volume) {
    REELSMITH_FORWARD(IBasicAudio, get_Volume(volume));
}
HRESULT CGraphBasicForwarding::put_Balance(long balance) {
    REELSMITH_FORWARD(IBasicAudio, put_Balance(balance));
}
HRESULT CGraphBasicForwarding::get_Balance(long* balance) {
    REELSMITH_FORWARD(IBasicAudio, get_Balance(balance));
}
HRESULT CGraphBasicForwarding::get_VideoWidth(long* width) {
    REELSMITH_FORWARD(IBasicVideo, get_VideoWidth(width));
}
HRESULT CGraphBasicForwarding::get_VideoHeight(long* height) {
    REELSMITH_FORWARD(IBasicVideo, get_VideoHeight(height));
}
HRESULT CGraphBasicForwarding::GetVideoSize(long* width, long* height) {
    REELSMITH_FORWARD(IBasicVideo, GetVideoSize(width, height));
}

#undef REELSMITH_FORWARD
