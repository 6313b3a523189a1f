#pragma once

#include "platform/graph/com_base.h"

// Told of the events of a preview graph, on the thread that owns the frame window.
class DsGraphNotifyCallback {
public:
    virtual void OnGraphEvent(long code, LONG_PTR param1, LONG_PTR param2) = 0;
    // Playback ended (completed or aborted); the graph is already closed.
    virtual void OnGraphComplete(long code, HRESULT result) = 0;

protected:
    ~DsGraphNotifyCallback() = default;
};
