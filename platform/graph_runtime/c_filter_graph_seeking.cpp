// The graph manager's seeking, in media time, through the renderers.

#include "platform/graph_runtime/c_filter_graph.h"

#include <algorithm>
#include <cassert>
#include <vector>

// Reports only what every renderer that answers can do: capabilities 7 and 5 combine to 5.
// Renderers without seeking, or whose call fails, are left out.
HRESULT CFilterGraph::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    // All bits set, so the first renderer's capabilities pass through the AND unchanged.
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

// The longest duration among the renderers counts: with audio of 10 s and video of 12 s it is 12
// s.
HRESULT CFilterGraph::GetDuration(LONGLONG* duration) {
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

// The stop position is reported as the end of the media, whatever stop SetPositions was given.
HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

// Stream time restarts at 0 after a seek, so the segment's start is added: 2 s into a segment that
// began at 5 s is 7 s.
HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current) {
    if (!current) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    *current = segmentStart_ + StreamTime();
    return S_OK;
}

HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                   DWORD stopFlags) {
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
            // A relative move is turned into an absolute target once, before the pause, so that
            // every renderer gets the same position.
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
    // Leaving the block is not enough if a caller further up already held lock_, so this checks
    // that the thread has fully let go of it.
    assert(!lock_.HeldByThisThread());
    HRESULT result = E_NOTIMPL;
    for (const ComPtr<IBaseFilter>& f : renderers) {
        ComPtr<IMediaSeeking> seeking = f.As<IMediaSeeking>();
        if (!seeking) {
            continue;
        }
        // Each renderer gets fresh copies, so values one of them writes back cannot reach the
        // next.
        LONGLONG start = target;
        LONGLONG end = stop ? *stop : 0;
        DWORD startFlags = positioning == AM_SEEKING_NoPositioning ? AM_SEEKING_NoPositioning
                                                                   : AM_SEEKING_AbsolutePositioning;
        HRESULT hr = seeking->SetPositions(&start, startFlags, stop ? &end : nullptr, stopFlags);
        // The first success is kept. Until then the first failure other than E_NOTIMPL stands:
        // E_NOTIMPL, E_FAIL, S_OK ends as S_OK, but E_FAIL followed by another error stays E_FAIL.
        if (SUCCEEDED(hr) || result == E_NOTIMPL) {
            if (FAILED(result)) {
                result = hr;
            }
        }
    }
    {
        CAutoLock lock(&lock_);
        // Only now does the graph's own position move: with pausedAt_ at 0, a paused graph reports
        // exactly the target. A failed seek, or one that changes only the stop, leaves it alone.
        if (SUCCEEDED(result) && positioning != AM_SEEKING_NoPositioning) {
            segmentStart_ = target;
            pausedAt_ = 0;
            if (state_ != State_Stopped) {
                events_.ResetCompletion(static_cast<int>(renderers.size()));
            }
        }
    }
    // Also done when the seek failed, so a running graph is not left paused.
    if (wasRunning) {
        // Runs on once the renderers hold the samples at the new position.
        Run();
    }
    return result;
}
