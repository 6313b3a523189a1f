#pragma once
// The graph manager's connecting: direct, through filters in the graph or registered ones
// (intelligent connect, where the graph's IAMGraphBuilderCallback site vets each filter it
// creates), and reconnecting, deferred while a connection is under way so that no filter is asked
// to reconnect while it holds its lock for the connection.
//
// Owned by the graph, whose IFilterGraph2 calls it; for the application thread. Its state is
// guarded by the graph's lock, which it holds while it connects and reconnects.

#include <vector>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/graph_runtime/graph_filter_list.h"

class GraphConnector {
public:
    explicit GraphConnector(GraphFilterList& graph) : graph_(graph) {}
    GraphConnector(const GraphConnector&) = delete;
    GraphConnector& operator=(const GraphConnector&) = delete;

    // VFW_E_NOT_IN_GRAPH unless both pins' filters are in the graph; VFW_E_INVALID_DIRECTION.
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt);
    // Directly, else through filters of the graph, else through registered filters by merit
    // (those that fail to bridge leave the graph again). VFW_E_CANNOT_CONNECT.
    HRESULT Connect(IPin* out, IPin* in);
    // VFW_E_NOT_CONNECTED for an unconnected pin; S_OK for one deferred until the connection
    // under way ends.
    HRESULT Reconnect(IPin* pin, const AM_MEDIA_TYPE* mt);
    HRESULT Disconnect(IPin* pin);

private:
    HRESULT ConnectVia(IPin* out, IPin* in, IBaseFilter* through, int depth);
    HRESULT ConnectRecursive(IPin* out, IPin* in, int depth);
    HRESULT ReconnectNow(IPin* pin, const AM_MEDIA_TYPE* mt);
    void RunPendingReconnects();

    struct PendingReconnect {
        ComPtr<IPin> pin;
        bool hasType;
        CMediaType type;
    };
    GraphFilterList& graph_;
    int connectDepth_ = 0;                             // guarded by the graph's lock
    std::vector<PendingReconnect> pendingReconnects_;  // guarded by the graph's lock
};
