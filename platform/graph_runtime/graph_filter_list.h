#pragma once
// What the graph manager's parts (its connector, its forwarding of IBasicAudio and IBasicVideo,
// its listing) use of the graph: its lock, its filters and its site. The graph implements it and
// owns the parts, so a part never outlives it.

#include <string>
#include <vector>

#include "platform/graph/c_crit_sec.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"

class GraphFilterList {
public:
    struct NamedFilter {
        ComPtr<IBaseFilter> filter;
        std::wstring name;
    };

    // The graph's lock (recursive): guards the filter list, the site and the parts' own state.
    // Never held while waiting on a filter.
    virtual CCritSec* GraphLock() = 0;
    virtual bool Contains(IBaseFilter* filter) = 0;
    // The filters in the order they were added, taken under the graph's lock.
    virtual std::vector<ComPtr<IBaseFilter>> Snapshot() = 0;
    // The same, with their names in the graph.
    virtual std::vector<NamedFilter> NamedSnapshot() = 0;
    // As IFilterGraph2's: a filter joins the graph under a unique name, or leaves it disconnected.
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    // What IObjectWithSite set; empty when nothing did.
    virtual ComPtr<IUnknown> Site() = 0;

protected:
    ~GraphFilterList() = default;
};
