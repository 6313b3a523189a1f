#include "platform/graph_runtime/c_filter_graph.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cwchar>
#include <functional>
#include <set>
#include <string>

#include "platform/graph_runtime/c_enum_filters.h"
#include "platform/graph/c_media_type.h"
#include "platform/graph_runtime/c_system_clock.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph_runtime/filter_registry.h"
#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"

namespace {

constexpr int kMaxConnectDepth = 4;
// How long Run waits for the renderers to hold their first samples before it starts the clock
// anyway: Run is called on the window thread, which a slow source must hold for a moment at most.
constexpr DWORD kCueTimeoutMs = 500;

}  // namespace

CFilterGraph::CFilterGraph(const wchar_t* name, IUnknown* outer) : CUnknown(name, outer) {}

CFilterGraph::~CFilterGraph()
{
    Stop();
    // Break every connection first: connected pins hold their peers' filters.
    std::vector<ComPtr<IBaseFilter>> filters = Snapshot();
    for (const ComPtr<IBaseFilter>& f : filters) {
        for (const ComPtr<IPin>& pin : PinsOf(f.Get())) {
            pin->Disconnect();
        }
    }
    for (const ComPtr<IBaseFilter>& f : filters) {
        f->SetSyncSource(nullptr);
        f->JoinFilterGraph(nullptr, nullptr);
    }
    filters_.clear();
}

HRESULT CFilterGraph::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    return CreateObject(outer, iid, out, [outer] { return new CFilterGraph(L"filter graph", outer); });
}

HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID iid, void** out)
{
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
    if (iid == IID_IPersistStream) {
        return GetInterface(static_cast<IPersistStream*>(this), out);
    }
    if (iid == IID_IBasicAudio) {
        return GetInterface(static_cast<IBasicAudio*>(this), out);
    }
    if (iid == IID_IBasicVideo) {
        return GetInterface(static_cast<IBasicVideo*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

bool CFilterGraph::Contains(IBaseFilter* filter)
{
    CAutoLock lock(&lock_);
    return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
}

std::vector<ComPtr<IBaseFilter>> CFilterGraph::Snapshot()
{
    CAutoLock lock(&lock_);
    std::vector<ComPtr<IBaseFilter>> result;
    for (const Entry& e : filters_) {
        result.push_back(e.filter);
    }
    return result;
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    if (!filter) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    if (Contains(filter)) {
        return VFW_E_DUPLICATE_NAME;
    }
    std::wstring base = name ? name : L"";
    std::wstring unique = base;
    auto taken = [&](const std::wstring& n) {
        return std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.name == n; });
    };
    HRESULT result = S_OK;
    for (int i = 1; taken(unique); ++i) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %04d", i);
        unique = base + suffix;
        result = VFW_S_DUPLICATE_NAME;
    }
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

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter)
{
    if (!filter) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    auto it = std::find_if(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
    if (it == filters_.end()) {
        return VFW_E_NOT_FOUND;
    }
    ComPtr<IBaseFilter> keep = it->filter;
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Out()))) {
            peer->Disconnect();
            pin->Disconnect();
        }
    }
    filter->SetSyncSource(nullptr);
    filter->JoinFilterGraph(nullptr, nullptr);
    filters_.erase(it);
    return S_OK;
}

HRESULT CFilterGraph::EnumFilters(IEnumFilters** e)
{
    if (!e) {
        return E_POINTER;
    }
    *e = new CEnumFilters(Snapshot());
    (*e)->AddRef();
    return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter)
{
    if (!name || !filter) {
        return E_POINTER;
    }
    *filter = nullptr;
    CAutoLock lock(&lock_);
    for (const Entry& e : filters_) {
        if (e.name == name) {
            *filter = ComPtr<IBaseFilter>(e.filter).Detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt)
{
    if (!out || !in) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    ComPtr<IBaseFilter> outFilter = FilterOfPin(out);
    ComPtr<IBaseFilter> inFilter = FilterOfPin(in);
    if (!outFilter || !inFilter || !Contains(outFilter.Get()) || !Contains(inFilter.Get())) {
        return VFW_E_NOT_IN_GRAPH;
    }
    if (!PinHasDirection(out, PINDIR_OUTPUT) || !PinHasDirection(in, PINDIR_INPUT)) {
        return VFW_E_INVALID_DIRECTION;
    }
    ++connectDepth_;
    HRESULT hr = out->Connect(in, mt);
    --connectDepth_;
    RunPendingReconnects();
    return hr;
}

void CFilterGraph::RunPendingReconnects()
{
    assert(lock_.HeldByThisThread());
    // Reconnections asked for inside a connection wait until no filter holds its lock for it.
    while (connectDepth_ == 0 && !pendingReconnects_.empty()) {
        PendingReconnect next = std::move(pendingReconnects_.front());
        pendingReconnects_.erase(pendingReconnects_.begin());
        ReconnectNow(next.pin.Get(), next.hasType ? &next.type : nullptr);
    }
}

HRESULT CFilterGraph::Connect(IPin* out, IPin* in)
{
    if (!out || !in) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    ++connectDepth_;
    HRESULT hr = ConnectRecursive(out, in, 0);
    --connectDepth_;
    RunPendingReconnects();
    return hr;
}

HRESULT CFilterGraph::ConnectRecursive(IPin* out, IPin* in, int depth)
{
    HRESULT hr = ConnectDirect(out, in, nullptr);
    if (SUCCEEDED(hr) || depth >= kMaxConnectDepth) {
        return hr;
    }
    ComPtr<IBaseFilter> outFilter = FilterOfPin(out);
    ComPtr<IBaseFilter> inFilter = FilterOfPin(in);
    // Filters already in the graph come first.
    for (const ComPtr<IBaseFilter>& candidate : Snapshot()) {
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
            for (const RegisteredFilter& f : FilterRegistry::Instance().MatchingInputs(mt->majortype, mt->subtype)) {
                if (seen.insert(f.clsid).second) {
                    candidates.push_back(f);
                }
            }
            DeleteMediaType(mt);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.merit > b.merit; });
    ComPtr<IAMGraphBuilderCallback> callback = site_.As<IAMGraphBuilderCallback>();
    for (const RegisteredFilter& f : candidates) {
        if (callback && FAILED(callback->SelectedFilter(nullptr))) {
            continue;
        }
        ComPtr<IBaseFilter> filter;
        if (FAILED(CoCreateInstance(f.clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, filter.OutVoid()))) {
            continue;
        }
        if (callback && FAILED(callback->CreatedFilter(filter.Get()))) {
            continue;
        }
        if (FAILED(AddFilter(filter.Get(), f.name.c_str()))) {
            continue;
        }
        if (SUCCEEDED(ConnectVia(out, in, filter.Get(), depth))) {
            return S_OK;
        }
        RemoveFilter(filter.Get());
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT CFilterGraph::ConnectVia(IPin* out, IPin* in, IBaseFilter* through, int depth)
{
    std::vector<ComPtr<IPin>> pins = PinsOf(through);
    for (const ComPtr<IPin>& candidateIn : pins) {
        if (!PinHasDirection(candidateIn.Get(), PINDIR_INPUT) || PinIsConnected(candidateIn.Get())) {
            continue;
        }
        if (FAILED(out->Connect(candidateIn.Get(), nullptr))) {
            continue;
        }
        // Pins may appear once the input is connected.
        for (const ComPtr<IPin>& candidateOut : PinsOf(through)) {
            if (!PinHasDirection(candidateOut.Get(), PINDIR_OUTPUT) || PinIsConnected(candidateOut.Get())) {
                continue;
            }
            if (SUCCEEDED(ConnectRecursive(candidateOut.Get(), in, depth + 1))) {
                return S_OK;
            }
        }
        out->Disconnect();
        candidateIn->Disconnect();
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR name, IBaseFilter** filter)
{
    if (!file || !filter) {
        return E_POINTER;
    }
    *filter = nullptr;
    RegisteredFilter source;
    if (!FilterRegistry::Instance().FindSource(file, &source)) {
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    ComPtr<IBaseFilter> created;
    HRESULT hr = CoCreateInstance(source.clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, created.OutVoid());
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
    hr = AddFilter(created.Get(), name ? name : file);
    if (FAILED(hr)) {
        return hr;
    }
    *filter = created.Detach();
    return S_OK;
}

HRESULT CFilterGraph::Reconnect(IPin* pin) { return ReconnectEx(pin, nullptr); }

HRESULT CFilterGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* mt)
{
    if (!pin) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Out()))) {
        return VFW_E_NOT_CONNECTED;
    }
    if (connectDepth_ > 0) {
        PendingReconnect pending{ComPtr<IPin>(pin), mt != nullptr, mt ? CMediaType(*mt) : CMediaType()};
        pendingReconnects_.push_back(std::move(pending));
        return S_OK;
    }
    return ReconnectNow(pin, mt);
}

HRESULT CFilterGraph::ReconnectNow(IPin* pin, const AM_MEDIA_TYPE* mt)
{
    ComPtr<IPin> peer;
    if (FAILED(pin->ConnectedTo(peer.Out()))) {
        return VFW_E_NOT_CONNECTED;
    }
    IPin* out = PinHasDirection(pin, PINDIR_OUTPUT) ? pin : peer.Get();
    IPin* in = out == pin ? peer.Get() : pin;
    // The old type is the fallback when the requested one is refused.
    AM_MEDIA_TYPE old{};
    bool hadType = SUCCEEDED(out->ConnectionMediaType(&old));
    out->Disconnect();
    in->Disconnect();
    HRESULT hr = out->Connect(in, mt);
    if (FAILED(hr) && hadType) {
        out->Connect(in, &old);
    }
    if (hadType) {
        FreeMediaType(old);
    }
    return hr;
}

HRESULT CFilterGraph::Disconnect(IPin* pin)
{
    if (!pin) {
        return E_POINTER;
    }
    return pin->Disconnect();
}

HRESULT CFilterGraph::ChooseClock()
{
    assert(lock_.HeldByThisThread());
    if (clockChosen_) {
        return S_OK;
    }
    ComPtr<IReferenceClock> clock;
    for (const ComPtr<IBaseFilter>& f : Renderers()) {
        if ((clock = f.As<IReferenceClock>())) {
            break;
        }
    }
    if (!clock) {
        HRESULT hr = CSystemClock::CreateInstance(nullptr, IID_IReferenceClock, clock.OutVoid());
        if (FAILED(hr)) {
            return hr;
        }
    }
    clock_ = clock;
    clockChosen_ = true;
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        f->SetSyncSource(clock_.Get());
    }
    return S_OK;
}

HRESULT CFilterGraph::SetDefaultSyncSource()
{
    CAutoLock lock(&lock_);
    clockChosen_ = false;
    return ChooseClock();
}

REFERENCE_TIME CFilterGraph::ClockNow()
{
    assert(lock_.HeldByThisThread());
    REFERENCE_TIME now = 0;
    if (clock_) {
        clock_->GetTime(&now);
    }
    return now;
}

REFERENCE_TIME CFilterGraph::StreamTime()
{
    assert(lock_.HeldByThisThread());
    if (state_ == State_Running) {
        return std::max<REFERENCE_TIME>(0, ClockNow() - base_);
    }
    return pausedAt_;
}

std::vector<ComPtr<IBaseFilter>> CFilterGraph::SortedDownstreamFirst()
{
    std::vector<ComPtr<IBaseFilter>> all = Snapshot();
    std::vector<ComPtr<IBaseFilter>> sorted;
    std::set<IBaseFilter*> visited;
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* f) {
        if (!visited.insert(f).second) {
            return;
        }
        for (const ComPtr<IPin>& pin : PinsOf(f)) {
            ComPtr<IPin> peer;
            if (PinHasDirection(pin.Get(), PINDIR_OUTPUT) && SUCCEEDED(pin->ConnectedTo(peer.Out()))) {
                ComPtr<IBaseFilter> next = FilterOfPin(peer.Get());
                if (next && Contains(next.Get())) {
                    visit(next.Get());
                }
            }
        }
        sorted.emplace_back(f);
    };
    for (const ComPtr<IBaseFilter>& f : all) {
        visit(f.Get());
    }
    return sorted;
}

std::vector<ComPtr<IBaseFilter>> CFilterGraph::Renderers()
{
    std::vector<ComPtr<IBaseFilter>> result;
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        int outputs = 0;
        int connectedInputs = 0;
        CountFilterPins(f.Get(), nullptr, &outputs, &connectedInputs, nullptr);
        if (connectedInputs > 0 && outputs == 0) {
            result.push_back(f);
        }
    }
    return result;
}

HRESULT CFilterGraph::PauseFilters()
{
    HRESULT result = S_OK;
    for (const ComPtr<IBaseFilter>& f : SortedDownstreamFirst()) {
        HRESULT hr = f->Pause();
        if (FAILED(hr)) {
            return hr;
        }
        if (hr != S_OK) {
            result = hr;
        }
    }
    return result;
}

HRESULT CFilterGraph::RunFilters(REFERENCE_TIME base)
{
    for (const ComPtr<IBaseFilter>& f : SortedDownstreamFirst()) {
        HRESULT hr = f->Run(base);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT CFilterGraph::Run() { return Run(REFERENCE_TIME{0}); }

void CFilterGraph::WaitUntilCued()
{
    assert(!lock_.HeldByThisThread());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCueTimeoutMs);
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        FILTER_STATE state;
        f->GetState(static_cast<DWORD>(std::max<long long>(0, left.count())), &state);
    }
}

HRESULT CFilterGraph::Run(REFERENCE_TIME)
{
    {
        CAutoLock lock(&lock_);
        if (state_ == State_Running) {
            return S_OK;
        }
        if (state_ == State_Stopped) {
            HRESULT hr = Pause();
            if (FAILED(hr)) {
                return hr;
            }
        }
    }
    // The clock starts once the renderers hold their first samples, so that no stream begins late;
    // waited for without the graph's lock.
    WaitUntilCued();
    CAutoLock lock(&lock_);
    if (state_ != State_Paused) {
        return state_ == State_Running ? S_OK : VFW_E_WRONG_STATE;
    }
    base_ = ClockNow() - pausedAt_;
    state_ = State_Running;
    HRESULT hr = RunFilters(base_);
    if (FAILED(hr)) {
        Stop();
    }
    return hr;
}

HRESULT CFilterGraph::Pause()
{
    CAutoLock lock(&lock_);
    if (state_ == State_Paused) {
        return S_OK;
    }
    if (state_ == State_Stopped) {
        HRESULT hr = ChooseClock();
        if (FAILED(hr)) {
            return hr;
        }
        pausedAt_ = 0;
        events_.ResetCompletion(static_cast<int>(Renderers().size()));
    } else {
        pausedAt_ = StreamTime();
    }
    state_ = State_Paused;
    HRESULT hr = PauseFilters();
    if (FAILED(hr)) {
        Stop();
    }
    return hr;
}

HRESULT CFilterGraph::Stop()
{
    std::vector<ComPtr<IBaseFilter>> filters;
    {
        CAutoLock lock(&lock_);
        state_ = State_Stopped;
        pausedAt_ = 0;
        filters = SortedDownstreamFirst();
    }
    // Filters end their streaming threads here: the graph's lock is not held while they wait.
    assert(!lock_.HeldByThisThread());
    HRESULT result = S_OK;
    for (const ComPtr<IBaseFilter>& f : filters) {
        HRESULT hr = f->Stop();
        if (FAILED(hr) && SUCCEEDED(result)) {
            result = hr;
        }
    }
    return result;
}

HRESULT CFilterGraph::GetState(DWORD msTimeout, FILTER_STATE* state)
{
    if (!state) {
        return E_POINTER;
    }
    {
        CAutoLock lock(&lock_);
        *state = state_;
    }
    // Filters may wait up to msTimeout: without the graph's lock.
    assert(!lock_.HeldByThisThread());
    HRESULT result = S_OK;
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        FILTER_STATE filterState;
        HRESULT hr = f->GetState(msTimeout, &filterState);
        if (FAILED(hr)) {
            return hr;
        }
        if (hr == VFW_S_STATE_INTERMEDIATE) {
            result = hr;
        }
    }
    return result;
}

HRESULT CFilterGraph::GetState(long msTimeout, OAFilterState* state)
{
    if (!state) {
        return E_POINTER;
    }
    FILTER_STATE s;
    HRESULT hr = GetState(static_cast<DWORD>(msTimeout < 0 ? INFINITE : msTimeout), &s);
    *state = s;
    return hr;
}

HRESULT CFilterGraph::GetClassID(CLSID* clsid)
{
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

HRESULT CFilterGraph::SetSyncSource(IReferenceClock* clock)
{
    CAutoLock lock(&lock_);
    if (state_ != State_Stopped) {
        return VFW_E_NOT_STOPPED;
    }
    // A null clock is a choice too: the graph then runs free, each sample rendered on arrival.
    clock_ = ComPtr<IReferenceClock>(clock);
    clockChosen_ = true;
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        f->SetSyncSource(clock);
    }
    return S_OK;
}

HRESULT CFilterGraph::GetSyncSource(IReferenceClock** clock)
{
    if (!clock) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *clock = ComPtr<IReferenceClock>(clock_).Detach();
    return S_OK;
}

HRESULT CFilterGraph::GetCapabilities(DWORD* capabilities)
{
    if (!capabilities) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    DWORD all = ~DWORD{0};
    bool any = false;
    for (const ComPtr<IBaseFilter>& f : Renderers()) {
        DWORD caps = 0;
        ComPtr<IMediaSeeking> seeking = f.As<IMediaSeeking>();
        if (seeking && SUCCEEDED(seeking->GetCapabilities(&caps))) {
            all &= caps;
            any = true;
        }
    }
    *capabilities = any ? all : 0;
    return any ? S_OK : E_NOTIMPL;
}

HRESULT CFilterGraph::GetDuration(LONGLONG* duration)
{
    if (!duration) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *duration = 0;
    HRESULT result = E_NOTIMPL;
    for (const ComPtr<IBaseFilter>& f : Renderers()) {
        LONGLONG d = 0;
        ComPtr<IMediaSeeking> seeking = f.As<IMediaSeeking>();
        if (seeking && SUCCEEDED(seeking->GetDuration(&d))) {
            *duration = std::max(*duration, d);
            result = S_OK;
        }
    }
    return result;
}

HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current)
{
    if (!current) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *current = segmentStart_ + StreamTime();
    return S_OK;
}

HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    // One seek at a time; the graph's lock is not held while the sources flush and restart.
    CAutoLock seeking(&seekLock_);
    DWORD positioning = currentFlags & AM_SEEKING_PositioningBitsMask;
    LONGLONG target = 0;
    bool wasRunning = false;
    std::vector<ComPtr<IBaseFilter>> renderers;
    {
        CAutoLock lock(&lock_);
        if (positioning != AM_SEEKING_NoPositioning) {
            if (!current) {
                return E_POINTER;
            }
            target = *current;
            if (positioning == AM_SEEKING_RelativePositioning) {
                target += segmentStart_ + StreamTime();
            }
        }
        wasRunning = state_ == State_Running;
        if (wasRunning) {
            // Sources flush and restart while the graph holds still.
            Pause();
        }
        renderers = Renderers();
    }
    assert(!lock_.HeldByThisThread());
    HRESULT result = E_NOTIMPL;
    for (const ComPtr<IBaseFilter>& f : renderers) {
        ComPtr<IMediaSeeking> seeking = f.As<IMediaSeeking>();
        if (!seeking) {
            continue;
        }
        LONGLONG start = target;
        LONGLONG end = stop ? *stop : 0;
        DWORD startFlags = positioning == AM_SEEKING_NoPositioning ? AM_SEEKING_NoPositioning
                                                                   : AM_SEEKING_AbsolutePositioning;
        HRESULT hr = seeking->SetPositions(&start, startFlags, stop ? &end : nullptr, stopFlags);
        if (SUCCEEDED(hr) || result == E_NOTIMPL) {
            if (FAILED(result)) {
                result = hr;
            }
        }
    }
    {
        CAutoLock lock(&lock_);
        if (SUCCEEDED(result) && positioning != AM_SEEKING_NoPositioning) {
            segmentStart_ = target;
            pausedAt_ = 0;
            if (state_ != State_Stopped) {
                events_.ResetCompletion(static_cast<int>(renderers.size()));
            }
        }
    }
    if (wasRunning) {
        // Runs on once the renderers hold the samples at the new position.
        Run();
    }
    return result;
}

HRESULT CFilterGraph::GetEventHandle(LONG_PTR* handle)
{
    if (!handle) {
        return E_POINTER;
    }
    *handle = reinterpret_cast<LONG_PTR>(events_.Handle());
    return S_OK;
}

HRESULT CFilterGraph::GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout)
{
    return events_.GetEvent(code, param1, param2, msTimeout);
}

HRESULT CFilterGraph::WaitForCompletion(long msTimeout, long* code)
{
    return events_.WaitForCompletion(msTimeout, code);
}

HRESULT CFilterGraph::CancelDefaultHandling(long code)
{
    events_.SetDefaultHandling(code, false);
    return S_OK;
}

HRESULT CFilterGraph::RestoreDefaultHandling(long code)
{
    events_.SetDefaultHandling(code, true);
    return S_OK;
}

HRESULT CFilterGraph::SetNotifyWindow(LONG_PTR window, long message, LONG_PTR instance)
{
    events_.SetNotifyWindow(window, message, instance);
    return S_OK;
}

HRESULT CFilterGraph::SetNotifyFlags(long flags)
{
    events_.SetNotifyFlags(flags);
    return S_OK;
}

HRESULT CFilterGraph::GetNotifyFlags(long* flags)
{
    if (!flags) {
        return E_POINTER;
    }
    *flags = events_.NotifyFlags();
    return S_OK;
}

HRESULT CFilterGraph::Notify(long code, LONG_PTR param1, LONG_PTR param2)
{
    events_.Notify(code, param1, param2);
    return S_OK;
}

HRESULT CFilterGraph::SetSite(IUnknown* site)
{
    CAutoLock lock(&lock_);
    site_ = ComPtr<IUnknown>(site);
    return S_OK;
}

HRESULT CFilterGraph::GetSite(REFIID iid, void** site)
{
    if (!site) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *site = nullptr;
    return site_ ? site_->QueryInterface(iid, site) : E_FAIL;
}

HRESULT CFilterGraph::Save(IStream* stream, BOOL)
{
    if (!stream) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    std::wstring text = L"FILTERS\n";
    for (const Entry& e : filters_) {
        CLSID clsid{};
        ComPtr<IPersist> persist = e.filter.As<IPersist>();
        if (persist) {
            persist->GetClassID(&clsid);
        }
        text += L"\"" + e.name + L"\" " + GuidToString(clsid) + L"\n";
    }
    text += L"CONNECTIONS\n";
    for (const Entry& e : filters_) {
        for (const ComPtr<IPin>& pin : PinsOf(e.filter.Get())) {
            ComPtr<IPin> peer;
            if (!PinHasDirection(pin.Get(), PINDIR_OUTPUT) || FAILED(pin->ConnectedTo(peer.Out()))) {
                continue;
            }
            ComPtr<IBaseFilter> toFilter = FilterOfPin(peer.Get());
            std::wstring toName;
            for (const Entry& other : filters_) {
                if (other.filter == toFilter) {
                    toName = other.name;
                }
            }
            text += L"\"" + e.name + L"\" \"" + PinName(pin.Get()) + L"\" -> \"" + toName + L"\" \"" +
                    PinName(peer.Get()) + L"\"\n";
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

template <class T>
ComPtr<T> CFilterGraph::FirstFilterWith()
{
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        if (ComPtr<T> found = f.As<T>()) {
            return found;
        }
    }
    return {};
}

#define REELSMITH_FORWARD(type, call)                   \
    ComPtr<type> target = FirstFilterWith<type>();     \
    return target ? target->call : E_NOTIMPL

HRESULT CFilterGraph::put_Volume(long volume) { REELSMITH_FORWARD(IBasicAudio, put_Volume(volume)); }
HRESULT CFilterGraph::get_Volume(long* volume) { REELSMITH_FORWARD(IBasicAudio, get_Volume(volume)); }
HRESULT CFilterGraph::put_Balance(long balance) { REELSMITH_FORWARD(IBasicAudio, put_Balance(balance)); }
HRESULT CFilterGraph::get_Balance(long* balance) { REELSMITH_FORWARD(IBasicAudio, get_Balance(balance)); }
HRESULT CFilterGraph::get_VideoWidth(long* width) { REELSMITH_FORWARD(IBasicVideo, get_VideoWidth(width)); }
HRESULT CFilterGraph::get_VideoHeight(long* height) { REELSMITH_FORWARD(IBasicVideo, get_VideoHeight(height)); }
HRESULT CFilterGraph::GetVideoSize(long* width, long* height)
{
    REELSMITH_FORWARD(IBasicVideo, GetVideoSize(width, height));
}

#undef REELSMITH_FORWARD
