/*
 * Keeps the list of named filters that the rest of the graph works on, and answers for the graph's
 * interfaces, events and site. A filter enters through AddFilter, directly or from
 * AddSourceFilter, which joins it to the graph, lists it and gives it the current clock;
 * RemoveFilter and the destructor undo this after breaking the pin connections. The list, clock
 * and site are shared under lock_, and Snapshot and Site copy counted references out of it. Event
 * calls go straight to the event queue without that lock, so a thread can post an event while
 * another holds the graph.
 */
#include "platform/graph_runtime/c_filter_graph.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/graph/graph_enumeration.h"
#include "platform/graph_runtime/c_enum_filters.h"
#include "platform/graph_runtime/filter_registry.h"
#include "platform/graph_runtime/graph_runtime_utils.h"

CFilterGraph::CFilterGraph(const wchar_t* name, IUnknown* outer) : CUnknown(name, outer) {}

CFilterGraph::~CFilterGraph() {
    // Stop comes first because it also joins the cue watcher, whose thread uses this object's
    // members.
    Stop();
    // Break every connection first: connected pins hold their peers' filters.
    std::vector<ComPtr<IBaseFilter>> filters = Snapshot();
    for (const ComPtr<IBaseFilter>& f : filters) {
        for (const ComPtr<IPin>& pin : PinsOf(f.Get())) {
            pin->Disconnect();
        }
    }
    // Filters leave the graph only once no pin is connected; the snapshot keeps them alive until
    // the destructor's body ends, even after the list is cleared.
    for (const ComPtr<IBaseFilter>& f : filters) {
        f->SetSyncSource(nullptr);
        f->JoinFilterGraph(nullptr, nullptr);
    }
    filters_.clear();
}

HRESULT CFilterGraph::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out,
                        [outer] { return new CFilterGraph(L"filter graph", outer); });
}

HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID iid, void** out) {
    // Each cast picks the base whose interface was asked for; with several COM bases, this
    // object's address differs from one base to another.
    if (iid == IID_IFilterGraph || iid == IID_IGraphBuilder || iid == IID_IFilterGraph2) {
        return GetInterface(static_cast<IFilterGraph2*>(this), out);
    }
    if (iid == IID_IMediaControl) {
        return GetInterface(static_cast<IMediaControl*>(this), out);
    }
    if (iid == IID_IMediaSeeking) {
        return GetInterface(static_cast<IMediaSeeking*>(this), out);
    }
    if (iid == IID_IMediaEventEx || iid == IID_IMediaEvent) {
        return GetInterface(static_cast<IMediaEventEx*>(this), out);
    }
    if (iid == IID_IMediaEventSink) {
        return GetInterface(static_cast<IMediaEventSink*>(this), out);
    }
    if (iid == IID_IMediaFilter || iid == IID_IPersist) {
        return GetInterface(static_cast<IMediaFilter*>(this), out);
    }
    if (iid == IID_IObjectWithSite) {
        return GetInterface(static_cast<IObjectWithSite*>(this), out);
    }
    // The parts are asked through their non-delegating call: their ordinary QueryInterface goes to
    // the owner, which would lead straight back here.
    if (iid == IID_IPersistStream) {
        return listing_.NonDelegatingQueryInterface(iid, out);
    }
    if (iid == IID_IBasicAudio || iid == IID_IBasicVideo) {
        return basicForwarding_.NonDelegatingQueryInterface(iid, out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

// Takes lock_ itself although AddFilter calls it with lock_ held, so the lock must let its own
// thread enter again.
bool CFilterGraph::Contains(IBaseFilter* filter) {
    CAutoLock lock(&lock_);
    return std::any_of(filters_.begin(), filters_.end(),
                       [&](const NamedFilter& e) { return e.filter.Get() == filter; });
}

// The copies hold references, so a caller can go on to call the filters after lock_ is released,
// even if one is removed meanwhile.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::Snapshot() {
    CAutoLock lock(&lock_);
    std::vector<ComPtr<IBaseFilter>> result;
    for (const NamedFilter& e : filters_) {
        result.push_back(e.filter);
    }
    return result;
}

std::vector<GraphFilterList::NamedFilter> CFilterGraph::NamedSnapshot() {
    CAutoLock lock(&lock_);
    return filters_;
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    if (!filter) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    // The same filter object cannot be listed twice; this fails, whereas another filter with a
    // name in use is renamed and succeeds.
    if (Contains(filter)) {
        return VFW_E_DUPLICATE_NAME;
    }
    std::wstring base = name ? name : L"";
    std::wstring unique = base;
    auto taken = [&](const std::wstring& n) {
        return std::any_of(filters_.begin(), filters_.end(),
                           [&](const NamedFilter& e) { return e.name == n; });
    };
    HRESULT result = S_OK;
    // Numbers are tried from 1 against the original name, not the last attempt: with "Audio" and
    // "Audio 0001" present, a new "Audio" becomes "Audio 0002". A null name counts as an empty
    // one.
    for (int i = 1; taken(unique); ++i) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %04d", i);
        unique = base + suffix;
        result = VFW_S_DUPLICATE_NAME;
    }
    // The filter joins under its final name before it is listed, so a refusal leaves the list as
    // it was.
    HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph2*>(this), unique.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    filters_.push_back({ComPtr<IBaseFilter>(filter), unique});
    if (clock_) {
        filter->SetSyncSource(clock_.Get());
    }
    return result;
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter) {
    if (!filter) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    auto it = std::find_if(filters_.begin(), filters_.end(),
                           [&](const NamedFilter& e) { return e.filter.Get() == filter; });
    if (it == filters_.end()) {
        return VFW_E_NOT_FOUND;
    }
    // Holds the filter until the method returns, so that erasing the entry cannot destroy it in
    // the middle of the list's change.
    ComPtr<IBaseFilter> keep = it->filter;
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Out()))) {
            // Each side of a connection is disconnected separately; the peer's filter stays in the
            // graph with a free pin.
            peer->Disconnect();
            pin->Disconnect();
        }
    }
    filter->SetSyncSource(nullptr);
    filter->JoinFilterGraph(nullptr, nullptr);
    filters_.erase(it);
    return S_OK;
}

// The enumerator gets a snapshot, so filters added or removed later do not disturb it.
HRESULT CFilterGraph::EnumFilters(IEnumFilters** e) {
    if (!e) {
        return E_POINTER;
    }
    *e = new CEnumFilters(Snapshot());
    (*e)->AddRef();
    return S_OK;
}

// The match is exact and case-sensitive. The caller owns a reference on the filter found;
// otherwise the result is null.
HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
    if (!name || !filter) {
        return E_POINTER;
    }
    *filter = nullptr;
    CAutoLock lock(&lock_);
    for (const NamedFilter& e : filters_) {
        if (e.name == name) {
            *filter = ComPtr<IBaseFilter>(e.filter).Detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

// Finds a registered source for the file, creates it, loads the file and only then adds it, so a
// failed load never touches the graph. A missing, uncreatable or unsuitable source gives
// VFW_E_CANNOT_LOAD_SOURCE_FILTER, while errors from Load and AddFilter come back unchanged.
HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter) {
    if (!file || !filter) {
        return E_POINTER;
    }
    *filter = nullptr;
    RegisteredFilter source;
    if (!FilterRegistry::Instance().FindSource(file, &source)) {
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    ComPtr<IBaseFilter> created;
    HRESULT hr = CreateRegisteredFilter(source.clsid, created.Out());
    if (FAILED(hr)) {
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    ComPtr<IFileSourceFilter> loader = created.As<IFileSourceFilter>();
    if (!loader) {
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    hr = loader->Load(file, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    // Without a name the file's path is used. A renaming by AddFilter still ends in plain S_OK
    // here, so the caller cannot tell from the result.
    hr = AddFilter(created.Get(), name ? name : file);
    if (FAILED(hr)) {
        return hr;
    }
    *filter = created.Detach();
    return S_OK;
}

HRESULT CFilterGraph::GetEventHandle(LONG_PTR* handle) {
    if (!handle) {
        return E_POINTER;
    }
    *handle = reinterpret_cast<LONG_PTR>(events_.Handle());
    return S_OK;
}

HRESULT CFilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) {
    return events_.GetEvent(code, param1, param2, msTimeout);
}

HRESULT CFilterGraph::WaitForCompletion(long msTimeout, long* code) {
    return events_.WaitForCompletion(msTimeout, code);
}

HRESULT CFilterGraph::CancelDefaultHandling(long code) {
    events_.SetDefaultHandling(code, false);
    return S_OK;
}

HRESULT CFilterGraph::RestoreDefaultHandling(long code) {
    events_.SetDefaultHandling(code, true);
    return S_OK;
}

HRESULT CFilterGraph::SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance) {
    events_.SetNotifyWindow(window, message, instance);
    return S_OK;
}

HRESULT CFilterGraph::SetNotifyFlags(long flags) {
    events_.SetNotifyFlags(flags);
    return S_OK;
}

HRESULT CFilterGraph::GetNotifyFlags(long* flags) {
    if (!flags) {
        return E_POINTER;
    }
    *flags = events_.NotifyFlags();
    return S_OK;
}

// Called from any thread, streaming threads included, so it must not wait for lock_.
HRESULT CFilterGraph::Notify(long code, LONG_PTR param1, LONG_PTR param2) {
    events_.Notify(code, param1, param2);
    return S_OK;
}

HRESULT CFilterGraph::SetSite(IUnknown* site) {
    CAutoLock lock(&lock_);
    site_ = ComPtr<IUnknown>(site);
    return S_OK;
}

// Returns a counted copy, so the site can be called after lock_ is released and survives a SetSite
// in between.
ComPtr<IUnknown> CFilterGraph::Site() {
    CAutoLock lock(&lock_);
    return site_;
}

HRESULT CFilterGraph::GetSite(REFIID iid, void** site) {
    if (!site) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *site = nullptr;
    // Without a site the result is E_FAIL and a null pointer, set above.
    return site_ ? site_->QueryInterface(iid, site) : E_FAIL;
}
