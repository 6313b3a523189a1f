#pragma once
// The graph manager's IBasicAudio and IBasicVideo: each call goes to the first filter in the graph
// that has the interface (the audio or the video renderer); E_NOTIMPL when none has it.
//
// A part of the graph, made with the graph's owner as its outer object: the graph hands out its
// interfaces, which count references on the graph and answer QueryInterface as the graph does.

#include "platform/graph/c_unknown.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/graph_runtime/graph_filter_list.h"

class CGraphBasicForwarding : public CUnknown, public IBasicAudio, public IBasicVideo {
public:
    // owner: the graph's owner; graph: the graph, which owns this part.
    CGraphBasicForwarding(IUnknown* owner, GraphFilterList& graph);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT put_Volume(long volume) override;
    HRESULT get_Volume(long* volume) override;
    HRESULT put_Balance(long balance) override;
    HRESULT get_Balance(long* balance) override;
    HRESULT get_VideoWidth(long* width) override;
    HRESULT get_VideoHeight(long* height) override;
    HRESULT GetVideoSize(long* width, long* height) override;

private:
    template <class T>
    ComPtr<T> FirstFilterWith();

    GraphFilterList& graph_;
};
