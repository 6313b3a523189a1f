// The graph manager's IBasicAudio and IBasicVideo, forwarded to the renderers.

#include "platform/graph_runtime/c_filter_graph.h"

// Asks the filters in the graph's order and returns the first that has the interface, or an empty
// pointer; further filters with it are not reached. It works on a snapshot, so it holds no lock
// itself when the filter is called.
template <class T>
ComPtr<T> CFilterGraph::FirstFilterWith() {
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        if (ComPtr<T> found = f.As<T>()) {
            return found;
        }
    }
    return {};
}

// Ends in a return and declares a local, so it has to be the whole body of a method. The filter's
// own result is passed on.
#define REELSMITH_FORWARD(type, call)              \
    ComPtr<type> target = FirstFilterWith<type>(); \
    return target ? target->call : E_NOTIMPL

HRESULT CFilterGraph::put_Volume(long volume) {
    REELSMITH_FORWARD(IBasicAudio, put_Volume(volume));
}
// When no filter has the interface the result is E_NOTIMPL and the output is left untouched, as in
// the other getters.
HRESULT CFilterGraph::get_Volume(long* volume) {
    REELSMITH_FORWARD(IBasicAudio, get_Volume(volume));
}
HRESULT CFilterGraph::put_Balance(long balance) {
    REELSMITH_FORWARD(IBasicAudio, put_Balance(balance));
}
HRESULT CFilterGraph::get_Balance(long* balance) {
    REELSMITH_FORWARD(IBasicAudio, get_Balance(balance));
}
HRESULT CFilterGraph::get_VideoWidth(long* width) {
    REELSMITH_FORWARD(IBasicVideo, get_VideoWidth(width));
}
HRESULT CFilterGraph::get_VideoHeight(long* height) {
    REELSMITH_FORWARD(IBasicVideo, get_VideoHeight(height));
}
HRESULT CFilterGraph::GetVideoSize(long* width, long* height) {
    REELSMITH_FORWARD(IBasicVideo, GetVideoSize(width, height));
}

#undef REELSMITH_FORWARD
