// The graph manager's states and clock: Stopped, Paused and Running, renderers first.

#include "platform/graph_runtime/c_filter_graph.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <functional>
#include <set>
#include <vector>

#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"
#include "platform/graph_runtime/c_system_clock.h"

namespace {

// How long Run waits for the renderers to hold their first samples: Run is called on the window
// thread, which a slow source must hold for a moment at most. Past it, the clock starts from the
// cue watcher's thread once they hold them, so that no stream begins late.
constexpr DWORD kCueTimeoutMs = 500;
// How often the cue watcher looks whether the run it waits to start was called off.
constexpr DWORD kCueWatchStepMs = 20;

}  // namespace

HRESULT CFilterGraph::ChooseClock() {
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

HRESULT CFilterGraph::SetDefaultSyncSource() {
    CAutoLock lock(&lock_);
    clockChosen_ = false;
    return ChooseClock();
}

REFERENCE_TIME CFilterGraph::ClockNow() {
    assert(lock_.HeldByThisThread());
    REFERENCE_TIME now = 0;
    if (clock_) {
        clock_->GetTime(&now);
    }
    return now;
}

REFERENCE_TIME CFilterGraph::StreamTime() {
    assert(lock_.HeldByThisThread());
    if (state_ == State_Running) {
        return std::max<REFERENCE_TIME>(0, ClockNow() - base_);
    }
    return pausedAt_;
}

std::vector<ComPtr<IBaseFilter>> CFilterGraph::SortedDownstreamFirst() {
    std::vector<ComPtr<IBaseFilter>> all = Snapshot();
    std::vector<ComPtr<IBaseFilter>> sorted;
    std::set<IBaseFilter*> visited;
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* f) {
        if (!visited.insert(f).second) {
            return;
        }
        for (const ComPtr<IPin>& pin : PinsOf(f)) {
            ComPtr<IPin> peer;
            if (PinHasDirection(pin.Get(), PINDIR_OUTPUT) &&
                SUCCEEDED(pin->ConnectedTo(peer.Out()))) {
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

std::vector<ComPtr<IBaseFilter>> CFilterGraph::Renderers() {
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

HRESULT CFilterGraph::PauseFilters() {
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

HRESULT CFilterGraph::RunFilters(REFERENCE_TIME base) {
    for (const ComPtr<IBaseFilter>& f : SortedDownstreamFirst()) {
        HRESULT hr = f->Run(base);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT CFilterGraph::Run() { return Run(REFERENCE_TIME{0}); }

bool CFilterGraph::WaitUntilCued(DWORD timeoutMs) {
    assert(!lock_.HeldByThisThread());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool cued = true;
    for (const ComPtr<IBaseFilter>& f : Snapshot()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        FILTER_STATE state;
        const HRESULT hr = f->GetState(static_cast<DWORD>(std::max<long long>(0, left.count())),
                                       &state);
        if (hr == VFW_S_CANT_CUE) {
            // A stream's first sample comes only once the graph runs: waiting longer brings it
            // no nearer.
            return true;
        }
        if (hr == VFW_S_STATE_INTERMEDIATE) {
            cued = false;
        }
    }
    return cued;
}

HRESULT CFilterGraph::StartRunning() {
    assert(lock_.HeldByThisThread());
    base_ = ClockNow() - pausedAt_;
    state_ = State_Running;
    HRESULT hr = RunFilters(base_);
    if (FAILED(hr)) {
        Stop();
    }
    return hr;
}

void CFilterGraph::RunWhenCued() {
    try {
        for (;;) {
            {
                CAutoLock lock(&lock_);
                if (!runPending_ || state_ != State_Paused) {
                    runPending_ = false;
                    watching_ = false;
                    return;
                }
            }
            if (WaitUntilCued(kCueWatchStepMs)) {
                break;
            }
        }
        CAutoLock lock(&lock_);
        watching_ = false;
        if (runPending_ && state_ == State_Paused) {
            runPending_ = false;
            StartRunning();
        }
    } catch (...) {
        // Out of memory: the run stays paused, as a stop or a pause would leave it.
        CAutoLock lock(&lock_);
        runPending_ = false;
        watching_ = false;
    }
}

HRESULT CFilterGraph::Run(REFERENCE_TIME) {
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
    const bool cued = WaitUntilCued(kCueTimeoutMs);
    CAutoLock lock(&lock_);
    if (state_ != State_Paused) {
        return state_ == State_Running ? S_OK : VFW_E_WRONG_STATE;
    }
    if (cued) {
        runPending_ = false;
        return StartRunning();
    }
    // Still on their way: the cue watcher starts the run when they are there, and the window
    // thread goes on meanwhile.
    runPending_ = true;
    if (!watching_) {
        if (cueWatcher_.joinable()) {
            cueWatcher_.join();  // it has ended: watching_ went false under the lock
        }
        try {
            cueWatcher_ = std::thread([this] { RunWhenCued(); });
        } catch (...) {
            // No thread to wait with: the clock starts now, as the renderers are.
            runPending_ = false;
            return StartRunning();
        }
        watching_ = true;
    }
    return S_FALSE;
}

HRESULT CFilterGraph::Pause() {
    CAutoLock lock(&lock_);
    runPending_ = false;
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

HRESULT CFilterGraph::Stop() {
    std::vector<ComPtr<IBaseFilter>> filters;
    std::thread watcher;
    {
        CAutoLock lock(&lock_);
        state_ = State_Stopped;
        pausedAt_ = 0;
        runPending_ = false;
        watching_ = false;
        watcher = std::move(cueWatcher_);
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
    // The filters stopped: its wait has ended, and it sees the run called off.
    if (watcher.joinable() && watcher.get_id() != std::this_thread::get_id()) {
        watcher.join();
    } else if (watcher.joinable()) {
        watcher.detach();
    }
    return result;
}

HRESULT CFilterGraph::GetState(DWORD msTimeout, FILTER_STATE* state) {
    if (!state) {
        return E_POINTER;
    }
    {
        CAutoLock lock(&lock_);
        // A run that waits for its renderers is the state on its way.
        *state = runPending_ ? State_Running : state_;
    }
    // Filters may wait up to msTimeout: without the graph's lock. Each is asked a step at a time,
    // so that one that cannot cue is heard while another still waits.
    assert(!lock_.HeldByThisThread());
    const bool forever = msTimeout == INFINITE;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(forever ? 0 : msTimeout);
    for (;;) {
        HRESULT result = S_OK;
        for (const ComPtr<IBaseFilter>& f : Snapshot()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            const DWORD step = forever ? kCueWatchStepMs
                                       : static_cast<DWORD>(
                                             std::clamp<long long>(left, 0, kCueWatchStepMs));
            FILTER_STATE filterState;
            HRESULT hr = f->GetState(step, &filterState);
            if (FAILED(hr) || hr == VFW_S_CANT_CUE) {
                return hr;
            }
            if (hr == VFW_S_STATE_INTERMEDIATE) {
                result = hr;
            }
        }
        if (result == S_OK || (!forever && std::chrono::steady_clock::now() >= deadline)) {
            return result;
        }
    }
}

HRESULT CFilterGraph::GetState(long msTimeout, OAFilterState* state) {
    if (!state) {
        return E_POINTER;
    }
    FILTER_STATE s;
    HRESULT hr = GetState(static_cast<DWORD>(msTimeout < 0 ? INFINITE : msTimeout), &s);
    *state = s;
    return hr;
}

HRESULT CFilterGraph::GetClassID(CLSID* clsid) {
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

HRESULT CFilterGraph::SetSyncSource(IReferenceClock* clock) {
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

HRESULT CFilterGraph::GetSyncSource(IReferenceClock** clock) {
    if (!clock) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *clock = ComPtr<IReferenceClock>(clock_).Detach();
    return S_OK;
}
