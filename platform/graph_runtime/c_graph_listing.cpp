/*
 * Builds the whole listing as wide text in memory, narrows it to ASCII and hands it to the stream
 * in one Write. Save goes twice over a single named snapshot of the filters, first for their
 * classes and then for their connections, so both parts use the same names.
 */
#include "platform/graph_runtime/c_graph_listing.h"

#include <string>
#include <vector>

#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"

CGraphListing::CGraphListing(IUnknown* owner, GraphFilterList& graph)
    : CUnknown(L"graph listing", owner), graph_(graph) {}

HRESULT CGraphListing::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IPersistStream) {
        return GetInterface(static_cast<IPersistStream*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CGraphListing::GetClassID(CLSID* clsid) {
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

HRESULT CGraphListing::Save(IStream* stream, BOOL) {
    if (!stream) {
        return E_POINTER;
    }
    // Held to the end of the method, the stream's Write included.
    CAutoLock lock(graph_.GraphLock());
    const std::vector<GraphFilterList::NamedFilter> filters = graph_.NamedSnapshot();
    std::wstring text = L"FILTERS\n";
    for (const GraphFilterList::NamedFilter& e : filters) {
        // Starts zeroed, so a filter that gives no class is still listed, with an all-zero GUID.
        CLSID clsid{};
        ComPtr<IPersist> persist = e.filter.As<IPersist>();
        if (persist) {
            persist->GetClassID(&clsid);
        }
        text += L"\"" + e.name + L"\" " + GuidToString(clsid) + L"\n";
    }
    text += L"CONNECTIONS\n";
    for (const GraphFilterList::NamedFilter& e : filters) {
        for (const ComPtr<IPin>& pin : PinsOf(e.filter.Get())) {
            ComPtr<IPin> peer;
            // Taking output pins alone lists each connection once, from its upstream end;
            // unconnected pins are passed over.
            if (!PinHasDirection(pin.Get(), PINDIR_OUTPUT) ||
                FAILED(pin->ConnectedTo(peer.Out()))) {
                continue;
            }
            ComPtr<IBaseFilter> toFilter = FilterOfPin(peer.Get());
            // Stays empty when the peer's filter is not in the snapshot; the line is written all
            // the same.
            std::wstring toName;
            for (const GraphFilterList::NamedFilter& other : filters) {
                if (other.filter == toFilter) {
                    toName = other.name;
                }
            }
            text += L"\"" + e.name + L"\" \"" + PinName(pin.Get()) + L"\" -> \"" + toName +
                    L"\" \"" + PinName(peer.Get()) + L"\"\n";
        }
    }
    std::string bytes;
    for (wchar_t c : text) {
        // The listing is for people; names outside ASCII are marked rather than encoded.
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    ULONG written = 0;
    return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}
