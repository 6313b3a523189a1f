#pragma once
// The filter graph manager: holds the filters, connects their pins (directly or through other
// filters), moves them through Stopped, Paused and Running on one reference clock, seeks them
// through their renderers and collects their events.
//
// Building, state changes and seeking are for the application thread; events (IMediaEventSink)
// arrive from any thread.
//
// The graph holds the filter list, states and clock (c_filter_graph_state.cpp), seeking
// (c_filter_graph_seeking.cpp), events and site; its parts see it as a GraphFilterList:
// GraphConnector connects and reconnects; CGraphBasicForwarding (IBasicAudio and IBasicVideo)
// and CGraphListing (IPersistStream) answer as parts of this object.

#include <thread>
#include <vector>

#include "platform/graph/c_crit_sec.h"
#include "platform/graph/c_media_time_seeking.h"
#include "platform/graph/c_unknown.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/graph_interfaces.h"
#include "platform/graph_runtime/c_graph_basic_forwarding.h"
#include "platform/graph_runtime/c_graph_listing.h"
#include "platform/graph_runtime/graph_connector.h"
#include "platform/graph_runtime/graph_event_queue.h"
#include "platform/graph_runtime/graph_filter_list.h"

class CFilterGraph : public CUnknown,
                     public IFilterGraph2,
                     public IMediaControl,
                     public CMediaTimeSeeking,
                     public IMediaEventEx,
                     public IMediaEventSink,
                     public IMediaFilter,
                     public IObjectWithSite,
                     private GraphFilterList {
public:
    CFilterGraph(const wchar_t* name, IUnknown* outer);
    ~CFilterGraph() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    // IFilterGraph2
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** e) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override {
        return connector_.ConnectDirect(out, in, mt);
    }
    HRESULT Reconnect(IPin* pin) override { return connector_.Reconnect(pin, nullptr); }
    HRESULT Disconnect(IPin* pin) override { return connector_.Disconnect(pin); }
    HRESULT SetDefaultSyncSource() override;
    HRESULT Connect(IPin* out, IPin* in) override { return connector_.Connect(out, in); }
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) override;
    HRESULT SetLogFile(DWORD_PTR) override { return S_OK; }
    HRESULT Abort() override { return S_OK; }
    HRESULT ShouldOperationContinue() override { return S_OK; }
    HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt) override {
        return connector_.Reconnect(pin, mt);
    }

    // IMediaControl (Stop and Pause also serve IMediaFilter)
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(long msTimeout, OAFilterState* state) override;
    HRESULT StopWhenReady() override { return Stop(); }

    // IMediaFilter
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    // IMediaSeeking, in media time, through the renderers
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                         DWORD stopFlags) override;

    // IMediaEventEx
    HRESULT GetEventHandle(LONG_PTR* handle) override;
    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) override;
    HRESULT WaitForCompletion(long msTimeout, long* code) override;
    HRESULT CancelDefaultHandling(long code) override;
    HRESULT RestoreDefaultHandling(long code) override;
    HRESULT FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance) override;
    HRESULT SetNotifyFlags(long flags) override;
    HRESULT GetNotifyFlags(long* flags) override;

    // IMediaEventSink
    HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) override;

    // IObjectWithSite: an IAMGraphBuilderCallback site vets the filters Connect creates.
    HRESULT SetSite(IUnknown* site) override;
    HRESULT GetSite(REFIID iid, void** site) override;

private:
    // GraphFilterList, for the graph's parts and its own use (AddFilter and RemoveFilter are
    // IFilterGraph2's).
    CCritSec* GraphLock() override { return &lock_; }
    bool Contains(IBaseFilter* filter) override;
    std::vector<ComPtr<IBaseFilter>> Snapshot() override;
    std::vector<NamedFilter> NamedSnapshot() override;
    ComPtr<IUnknown> Site() override;

    // Downstream filters first, so renderers change state before their sources.
    std::vector<ComPtr<IBaseFilter>> SortedDownstreamFirst();
    // Filters with a connected input and no output pin.
    std::vector<ComPtr<IBaseFilter>> Renderers();
    HRESULT PauseFilters();
    // Without the graph's lock: until every filter has finished changing state, or one cannot
    // cue (true), or a timeout.
    bool WaitUntilCued(DWORD timeoutMs);
    HRESULT RunFilters(REFERENCE_TIME base);
    // The graph's lock held, paused: stream time goes on from now, every filter runs.
    HRESULT StartRunning();
    // The cue watcher's thread: once the renderers hold their first samples, starts the run that
    // waited for them, unless a stop or a pause came first.
    void RunWhenCued();
    HRESULT ChooseClock();
    REFERENCE_TIME ClockNow();
    REFERENCE_TIME StreamTime();

    // Taken before lock_ by a seek for its whole length, so that seeks never interleave; nothing
    // a streaming thread calls takes it.
    CCritSec seekLock_;
    CCritSec lock_;
    std::vector<NamedFilter> filters_;    // guarded by lock_
    FILTER_STATE state_ = State_Stopped;  // guarded by lock_
    ComPtr<IReferenceClock> clock_;       // guarded by lock_
    bool clockChosen_ = false;            // guarded by lock_; the application set or chose it
    REFERENCE_TIME base_ = 0;             // guarded by lock_; clock time of stream time 0
    REFERENCE_TIME pausedAt_ = 0;         // guarded by lock_; stream time when paused
    REFERENCE_TIME segmentStart_ = 0;     // guarded by lock_; media time of stream time 0
    bool runPending_ = false;  // guarded by lock_; Run came before the renderers were cued
    bool watching_ = false;    // guarded by lock_; cueWatcher_ has not ended
    std::thread cueWatcher_;   // started under lock_; joined by Run (once ended) and Stop
    ComPtr<IUnknown> site_;    // guarded by lock_
    GraphConnector connector_{*this};
    // Parts of this object, aggregated as CUnknown aggregates: made with its owner as their outer
    // object, so their interfaces count references on it and answer QueryInterface as it does.
    CGraphBasicForwarding basicForwarding_{GetOwner(), *this};
    CGraphListing listing_{GetOwner(), *this};
    GraphEventQueue events_;
};
