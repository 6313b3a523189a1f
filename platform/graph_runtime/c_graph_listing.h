#pragma once
// The graph manager's IPersistStream: a text listing of its filters (name and class) and its
// connections, for people to read (the graph file); loading is not offered.
//
// A part of the graph, made with the graph's owner as its outer object: the graph hands out its
// interface, which counts references on the graph and answers QueryInterface as the graph does.

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/graph_runtime/graph_filter_list.h"

class CGraphListing : public CUnknown, public IPersistStream {
public:
    // owner: the graph's owner; graph: the graph, which owns this part.
    CGraphListing(IUnknown* owner, GraphFilterList& graph);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // The graph's class.
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    // Writes the listing under the graph's lock, names outside ASCII as '?'.
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULONGLONG*) override { return E_NOTIMPL; }

private:
    GraphFilterList& graph_;
};
