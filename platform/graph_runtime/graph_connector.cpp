/*
 * Connects pins, inserting other filters when two pins do not agree directly. Connect starts a
 * recursive search: ConnectRecursive tries the direct way, then picks a filter to go through, and
 * ConnectVia joins the output to that filter and recurses from its outputs. A depth counter marks
 * that a connection is under way; reconnects requested meanwhile are queued and run when the
 * outermost call has brought it back to zero. The graph's recursive lock is held throughout, which
 * lets these methods nest.
 */
#include "platform/graph_runtime/graph_connector.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/filter_registry.h"
#include "platform/graph_runtime/graph_runtime_utils.h"

namespace {

// Bounds the search, which could otherwise go on through ever more filters. At depth 4 only a
// direct connection is tried, so at most four filters end up between the two original pins.
constexpr int kMaxConnectDepth = 4;

}  // namespace

HRESULT GraphConnector::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
    if (!out || !in) {
        return E_POINTER;
    }
    CAutoLock lock(graph_.GraphLock());
    ComPtr<IBaseFilter> outFilter = FilterOfPin(out);
    ComPtr<IBaseFilter> inFilter = FilterOfPin(in);
    if (!outFilter || !inFilter || !graph_.Contains(outFilter.Get()) ||
        !graph_.Contains(inFilter.Get())) {
        return VFW_E_NOT_IN_GRAPH;
    }
    if (!PinHasDirection(out, PINDIR_OUTPUT) || !PinHasDirection(in, PINDIR_INPUT)) {
        return VFW_E_INVALID_DIRECTION;
    }
    // Counted around the pin's Connect, so that a Reconnect made from inside it is queued. Within
    // ConnectRecursive the count is already above zero, so the call to RunPendingReconnects below
    // does nothing.
    ++connectDepth_;
    HRESULT hr = out->Connect(in, mt);
    --connectDepth_;
    RunPendingReconnects();
    return hr;
}

void GraphConnector::RunPendingReconnects() {
    assert(graph_.GraphLock()->HeldByThisThread());
    // Reconnections asked for inside a connection wait until no filter holds its lock for it.
    while (connectDepth_ == 0 && !pendingReconnects_.empty()) {
        // Taken off the queue before it runs, so the queue may change during the reconnect. The
        // result is dropped, as the requester already got S_OK.
        PendingReconnect next = std::move(pendingReconnects_.front());
        pendingReconnects_.erase(pendingReconnects_.begin());
        ReconnectNow(next.pin.Get(), next.hasType ? &next.type : nullptr);
    }
}

HRESULT GraphConnector::Connect(IPin* out, IPin* in) {
    if (!out || !in) {
        return E_POINTER;
    }
    CAutoLock lock(graph_.GraphLock());
    ++connectDepth_;
    HRESULT hr = ConnectRecursive(out, in, 0);
    --connectDepth_;
    RunPendingReconnects();
    return hr;
}

HRESULT GraphConnector::ConnectRecursive(IPin* out, IPin* in, int depth) {
    HRESULT hr = ConnectDirect(out, in, nullptr);
    if (SUCCEEDED(hr) || depth >= kMaxConnectDepth) {
        return hr;
    }
    ComPtr<IBaseFilter> outFilter = FilterOfPin(out);
    ComPtr<IBaseFilter> inFilter = FilterOfPin(in);
    // Filters already in the graph come first.
    for (const ComPtr<IBaseFilter>& candidate : graph_.Snapshot()) {
        // The filters at the two ends are left out, so the path does not loop back through them.
        if (candidate == outFilter || candidate == inFilter) {
            continue;
        }
        if (SUCCEEDED(ConnectVia(out, in, candidate.Get(), depth))) {
            return S_OK;
        }
    }
    // Then registered filters that take one of the types the output offers.
    std::vector<RegisteredFilter> candidates;
    std::set<CLSID, GuidLess> seen;
    ComPtr<IEnumMediaTypes> types;
    if (SUCCEEDED(out->EnumMediaTypes(types.Out()))) {
        for (;;) {
            AM_MEDIA_TYPE* mt = nullptr;
            ULONG fetched = 0;
            if (types->Next(1, &mt, &fetched) != S_OK || fetched != 1) {
                break;
            }
            for (const RegisteredFilter& f :
                 FilterRegistry::Instance().MatchingInputs(mt->majortype, mt->subtype)) {
                // Several offered types can match the same filter; it is kept once, at its first
                // match.
                if (seen.insert(f.clsid).second) {
                    candidates.push_back(f);
                }
            }
            DeleteMediaType(mt);
        }
    }
    // Each lookup is sorted by itself, but the joined list is not, so it is sorted again. Equal
    // merits keep the order of the output's types.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.merit > b.merit; });
    ComPtr<IAMGraphBuilderCallback> callback = graph_.Site().As<IAMGraphBuilderCallback>();
    for (const RegisteredFilter& f : candidates) {
        if (callback && FAILED(callback->SelectedFilter(nullptr))) {
            continue;
        }
        ComPtr<IBaseFilter> filter;
        if (FAILED(CreateRegisteredFilter(f.clsid, filter.Out()))) {
            continue;
        }
        // The filter is not in the graph yet, so a refusal only has to drop the reference.
        if (callback && FAILED(callback->CreatedFilter(filter.Get()))) {
            continue;
        }
        if (FAILED(graph_.AddFilter(filter.Get(), f.name.c_str()))) {
            continue;
        }
        if (SUCCEEDED(ConnectVia(out, in, filter.Get(), depth))) {
            return S_OK;
        }
        // A filter that did not help must leave before the next candidate, or failed attempts
        // would pile up in the graph.
        graph_.RemoveFilter(filter.Get());
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT GraphConnector::ConnectVia(IPin* out, IPin* in, IBaseFilter* through, int depth) {
    std::vector<ComPtr<IPin>> pins = PinsOf(through);
    for (const ComPtr<IPin>& candidateIn : pins) {
        if (!PinHasDirection(candidateIn.Get(), PINDIR_INPUT) ||
            PinIsConnected(candidateIn.Get())) {
            continue;
        }
        if (FAILED(out->Connect(candidateIn.Get(), nullptr))) {
            continue;
        }
        // Pins may appear once the input is connected.
        for (const ComPtr<IPin>& candidateOut : PinsOf(through)) {
            if (!PinHasDirection(candidateOut.Get(), PINDIR_OUTPUT) ||
                PinIsConnected(candidateOut.Get())) {
                continue;
            }
            // For example, once a decoder has accepted the output at depth 0, its own output is
            // tried against the target at depth 1, directly first.
            if (SUCCEEDED(ConnectRecursive(candidateOut.Get(), in, depth + 1))) {
                return S_OK;
            }
        }
        // No output led to the target, so both ends are undone; each pin keeps its own connection
        // state. The next input then starts with a free output.
        out->Disconnect();
        candidateIn->Disconnect();
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT GraphConnector::Reconnect(IPin* pin, const AM_MEDIA_TYPE* mt) {
    if (!pin) {
        return E_POINTER;
    }
    CAutoLock lock(graph_.GraphLock());
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Out()))) {
        return VFW_E_NOT_CONNECTED;
    }
    if (connectDepth_ > 0) {
        // The request holds a reference to the pin and its own copy of the type, as it runs after
        // the caller has returned.
        PendingReconnect pending{ComPtr<IPin>(pin), mt != nullptr,
                                 mt ? CMediaType(*mt) : CMediaType()};
        pendingReconnects_.push_back(std::move(pending));
        return S_OK;
    }
    return ReconnectNow(pin, mt);
}

HRESULT GraphConnector::ReconnectNow(IPin* pin, const AM_MEDIA_TYPE* mt) {
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Out()))) {
        return VFW_E_NOT_CONNECTED;
    }
    // The request may name either end, but Connect has to be called on the output pin.
    IPin* out = PinHasDirection(pin, PINDIR_OUTPUT) ? pin : peer.Get();
    IPin* in = out == pin ? peer.Get() : pin;
    // The old type is the fallback when the requested one is refused.
    AM_MEDIA_TYPE old{};
    // Read before disconnecting, since the pin has no connection type afterwards.
    bool hadType = SUCCEEDED(out->ConnectionMediaType(&old));
    out->Disconnect();
    in->Disconnect();
    HRESULT hr = out->Connect(in, mt);
    if (FAILED(hr) && hadType) {
        // The result stays that of the requested type, so the caller sees a failure even when the
        // old connection is restored.
        out->Connect(in, &old);
    }
    if (hadType) {
        FreeMediaType(old);
    }
    return hr;
}

// Disconnects this pin alone; its peer needs a call of its own.
HRESULT GraphConnector::Disconnect(IPin* pin) {
    if (!pin) {
        return E_POINTER;
    }
    return pin->Disconnect();
}
